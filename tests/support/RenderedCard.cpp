/*
 * Builds a grey card by rendering six lines of random text, darkening the paper with their ink and
 * recording a box for each inked character. One generator, seeded from the variant, supplies the
 * paper tone, the shift, the texts and finally the noise, so the order of draws decides what a
 * variant looks like. Paste moves pixels and boxes by the same offset, which keeps them aligned.
 * Noise goes on last and leaves the boxes as they were. Turning is a separate step that works on a
 * copy of the image alone.
 */
#include "RenderedCard.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>

#include "tools/render/GlyphRender.h"

namespace testsupport {

namespace {

// Entries are picked by remainder of the list's size, so adding, removing or moving one changes
// the texts that existing variants give.
const std::vector<std::string> kSurnames = {"ERIKSSON", "MUELLER", "GARCIA", "NAKAMURA", "KOWALSKI", "DUBOIS",
                                            "HANSEN", "ROSSI", "PETROV", "OKAFOR"};
const std::vector<std::string> kWords = {"resident", "permit", "address", "street", "valid", "until", "born",
                                         "holder", "card", "number", "issued", "office", "region", "family"};

// Darkens the card with the line's ink, its top-left corner at (x, y); the boxes shift with it.
void Paste(const render::RenderedLine& line, int x, int y, RenderedCard& card) {
    const CRawImage& src = line.image;
    for (int row = 0; row < src.m_nHeight; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= card.image.m_nHeight) continue;
        for (int col = 0; col < src.m_nWidth; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= card.image.m_nWidth) continue;
            unsigned char& dst = card.image.m_ppRows[ty][tx];
            // Keeping the darker value lets the light background of the line's image leave the
            // card's paper tone alone.
            dst = std::min(dst, src.m_ppRows[row][col]);
        }
    }
    for (const render::InkBox& box : line.boxes) {
        // An empty box yields no entry, so chars can hold fewer entries than the texts have
        // characters.
        if (box.Empty()) continue;
        card.chars.push_back(CardChar{box.code, tagRECT{box.left + x, box.top + y, box.right + x, box.bottom + y}});
    }
}

}  // namespace

const std::u32string& CardChineseChars() {
    static const std::u32string chars = U"中华人民共和国居住证姓名性别出生年月日住址公身份号码签发机关有效期限省市区县路街道";
    return chars;
}

RenderedCard RenderCard(unsigned variant) {
    RenderedCard card;
    // The faces are opened on the first call and kept for later ones. A face that failed to open
    // is not tried again, and the card then stays without image and boxes.
    static const auto sans = render::Font::Open(render::DejaVuSansPath());
    static const auto ocrb = render::Font::Open(render::OcrBFontPath());
    static const auto cjk = render::Font::Open(render::NotoSansCjkPath(), render::kNotoSansCjkScFace);
    if (!sans || !ocrb || !cjk) return card;

    std::mt19937 rng(variant * 7919u + 13u);
    // Plain remainders of mt19937 output give the same texts with any standard library. The normal
    // distribution used for the noise has no such guarantee, as its algorithm is left to the
    // library.
    auto pick = [&](const std::vector<std::string>& list) { return list[rng() % list.size()]; };
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char('0' + rng() % 10);
        return s;
    };
    const std::u32string& han = CardChineseChars();
    auto chinese = [&](int n) {
        std::u32string s;
        for (int i = 0; i < n; ++i) s += han[rng() % han.size()];
        return s;
    };
    // The tone lies between 225 and 249.
    const unsigned char paper = static_cast<unsigned char>(225 + rng() % 25);
    card.image.Init(640, 400, 8, 300);
    for (int y = 0; y < card.image.m_nHeight; ++y)
        std::fill(card.image.m_ppRows[y], card.image.m_ppRows[y] + card.image.m_nWidth, paper);

    struct Line {
        const render::Font* font;
        std::u32string text;
        int size, x, y;
    };
    // Words joined from several draws: each draw in its own statement (the operands of + are
    // evaluated in an order the compiler chooses), in reading order.
    auto joined = [](std::initializer_list<std::string> parts, const char* separator) {
        std::string text;
        for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
        return text;
    };
    const int shift = int(rng() % 20);
    // Elements of a braced list are evaluated from first to last, so the draws follow the lines'
    // order; a line inserted here changes the texts after it and the noise. The last line has 2 +
    // 9 + 1 + 7 = 19 characters.
    const std::vector<Line> lines = {
        {cjk.get(), chinese(6), 30, 40 + shift, 20},
        {sans.get(), render::FromUtf8(joined({pick(kSurnames), pick(kSurnames)}, " ")), 28, 40, 75},
        {sans.get(), render::FromUtf8(joined({pick(kWords), pick(kWords), pick(kWords)}, " ")), 26, 40, 125},
        {ocrb.get(), render::FromUtf8(joined({digits(6), digits(8)}, " ")), 28, 40 + shift, 175},
        {cjk.get(), chinese(8), 28, 40, 225},
        {ocrb.get(), render::FromUtf8("ID" + joined({digits(9), digits(7)}, "<")), 26, 30, 290},
    };
    for (const Line& line : lines) {
        render::LineOptions options;
        options.pixelSize = line.size;
        options.margin = 2;
        render::RenderedLine rendered;
        // A line that cannot be rendered is left out together with its boxes, and the others are
        // still drawn.
        if (render::RenderLine(*line.font, line.text, options, rendered)) Paste(rendered, line.x, line.y, card);
    }
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < card.image.m_nHeight; ++y)
        for (int x = 0; x < card.image.m_nWidth; ++x) {
            // Without the clamp the narrowing cast would wrap: 249 plus noise of 10 is 259, which
            // would become 3, a dark dot on the paper.
            const int v = int(card.image.m_ppRows[y][x] + noise(rng));
            card.image.m_ppRows[y][x] = static_cast<unsigned char>(std::max(0, std::min(255, v)));
        }
    return card;
}

// Any option outside 1 to 3 gives an unturned copy. Character boxes are not turned here, so a
// caller has to map them itself.
CRawImage TurnedCard(const CRawImage& image, int option) {
    CRawImage out(image);
    if (option >= 1 && option <= 3) out.Rotate(nullptr, static_cast<unsigned long>(option), 0.0);
    return out;
}

}  // namespace testsupport
