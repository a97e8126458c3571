// Fixtures of the image-processing reading suites (see IPRecogFixture.h).
#include "IPRecogFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "tools/libmaker/GrayLibMaker.h"
#include "tools/render/GlyphRender.h"

namespace iprecogtest {

int LoggingKernal::Init(int mainType, int subType, char* directory) {
    log.push_back("init " + std::to_string(mainType) + " " + std::to_string(subType) + " " + directory);
    return subType == refuseSubType ? -1 : 0;
}

int LoggingKernal::SetParameter(int mainType, int subType, int filterType, int fillingMethod) {
    std::ostringstream line;
    line << "set " << mainType << " " << subType << " " << filterType << " " << fillingMethod;
    log.push_back(line.str());
    return refuseSet ? 1 : 0;
}

int LoggingKernal::RecogChar(const OCR_REGION& region, OCR_RESULT& result) {
    ++reads;
    lastRegion = region;
    if (script) {
        script(region, result);
    } else {
        result = Result(answer, 100, 1000);
    }
    return 0;
}

OCR_RESULT Result(unsigned short code, unsigned short d0, unsigned short d1) {
    OCR_RESULT result{};
    result.wCandidate[0] = code;
    result.wDistance[0] = d0;
    result.wDistance[1] = d1;
    for (int i = 2; i < 10; ++i) result.wDistance[i] = 60000;
    return result;
}

namespace {

// The Chinese characters the cards print (and the dictionary knows).
const std::u32string kChinese = U"中华人民共和国居住证姓名性别出生年月日住址公身份号码签发机关有效期限省市区县路街道";

const std::vector<std::string> kSurnames = {"ERIKSSON", "MUELLER", "GARCIA", "NAKAMURA", "KOWALSKI", "DUBOIS",
                                            "HANSEN", "ROSSI", "PETROV", "OKAFOR"};
const std::vector<std::string> kWords = {"resident", "permit", "address", "street", "valid", "until", "born",
                                         "holder", "card", "number", "issued", "office", "region", "family"};

bool FontsInstalled() {
    return !render::OcrBFontPath().empty() && !render::DejaVuSansPath().empty() && !render::NotoSansCjkPath().empty();
}

std::vector<libmaker::CharEntry> WithFilterBit(std::vector<libmaker::CharEntry> chars) {
    for (libmaker::CharEntry& c : chars) c.mask |= 0x100;  // filter type 257 reads classes of bit 0 or 8
    return chars;
}

// Pastes grey text into the card with its top-left corner at (x, y); boxes shift with it.
void Paste(const render::RenderedLine& line, int x, int y, RenderedText& card) {
    const CRawImage& src = line.image;
    for (int row = 0; row < src.m_nHeight; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= card.image.m_nHeight) continue;
        for (int col = 0; col < src.m_nWidth; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= card.image.m_nWidth) continue;
            unsigned char& dst = card.image.m_ppRows[ty][tx];
            dst = std::min(dst, src.m_ppRows[row][col]);
        }
    }
    for (const render::InkBox& box : line.boxes) {
        if (box.Empty()) continue;
        card.boxes.push_back(Box{box.code, tagRECT{box.left + x, box.top + y, box.right + x, box.bottom + y}});
    }
}

}  // namespace

std::string WriteCardDictionary() {
    if (!FontsInstalled()) return std::string();
    static const std::string dir = [] {
        using namespace libmaker;
        MakeOptions options;
        options.styles = StyleGrid({22, 30, 40}, {0.0, 0.5}, {0.0, 1.0}, {0.0}, {0.0}, 5);
        options.projected = 64;
        options.prototypes = 2;
        std::vector<CharEntry> chinese;
        for (char32_t c : kChinese) chinese.push_back({c, kMaskChinese});
        const std::vector<CharEntry> latin = Concat(Concat(DigitChars(), CapitalChars()), SmallChars());
        const GrayLibModel model = MakeGrayLibModel({{render::DejaVuSansPath(), 0, WithFilterBit(latin)},
                                                     {render::OcrBFontPath(), 0, WithFilterBit(ZoneChars())},
                                                     {render::NotoSansCjkPath(), render::kNotoSansCjkScFace,
                                                      WithFilterBit(chinese)}},
                                                    options);
        const std::string folder = std::string(CARDIVEX_BINARY_DIR) + "/test-tmp/ipapi-dictionary/";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(SaveGrayLib(model, folder + "pntQXPENPDA.lib"));
        EXPECT_TRUE(SaveGrayLib(model, folder + "pntQXPENPDABC.lib"));
        return folder;
    }();
    return dir;
}

RenderedText RenderText(const std::u32string& text, int extraSpacing) {
    RenderedText out;
    auto font = render::Font::Open(render::DejaVuSansPath());
    if (!font) return out;
    render::LineOptions options;
    options.pixelSize = 30;
    options.extraSpacing = extraSpacing;
    render::RenderedLine line;
    if (!render::RenderLine(*font, text, options, line)) return out;
    out.image = line.image;
    for (const render::InkBox& box : line.boxes) {
        if (!box.Empty()) out.boxes.push_back(Box{box.code, tagRECT{box.left, box.top, box.right, box.bottom}});
    }
    return out;
}

RenderedText RenderCard(unsigned variant) {
    RenderedText card;
    if (!FontsInstalled()) return card;
    static const auto sans = render::Font::Open(render::DejaVuSansPath());
    static const auto ocrb = render::Font::Open(render::OcrBFontPath());
    static const auto cjk = render::Font::Open(render::NotoSansCjkPath(), render::kNotoSansCjkScFace);
    if (!sans || !ocrb || !cjk) return card;

    std::mt19937 rng(variant * 7919u + 13u);
    auto pick = [&](const std::vector<std::string>& list) { return list[rng() % list.size()]; };
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char('0' + rng() % 10);
        return s;
    };
    auto chinese = [&](int n) {
        std::u32string s;
        for (int i = 0; i < n; ++i) s += kChinese[rng() % kChinese.size()];
        return s;
    };
    const int paper = 225 + int(rng() % 25);
    card.image.Init(640, 400, 8, 300);
    for (int y = 0; y < card.image.m_nHeight; ++y)
        std::fill(card.image.m_ppRows[y], card.image.m_ppRows[y] + card.image.m_nWidth, (unsigned char)paper);

    struct Line {
        const render::Font* font;
        std::u32string text;
        int size;
        int x, y;
    };
    const int shift = int(rng() % 20);
    const std::vector<Line> lines = {
        {cjk.get(), chinese(6), 30, 40 + shift, 20},
        {sans.get(), render::FromUtf8(pick(kSurnames) + " " + pick(kSurnames)), 28, 40, 75},
        {sans.get(), render::FromUtf8(pick(kWords) + " " + pick(kWords) + " " + pick(kWords)), 26, 40, 125},
        {ocrb.get(), render::FromUtf8(digits(6) + " " + digits(8)), 28, 40 + shift, 175},
        {cjk.get(), chinese(8), 28, 40, 225},
        {ocrb.get(), render::FromUtf8("ID" + digits(9) + "<" + digits(7)), 26, 30, 290},
    };
    for (const Line& line : lines) {
        render::LineOptions options;
        options.pixelSize = line.size;
        options.margin = 2;
        options.paper = 255;
        render::RenderedLine rendered;
        if (render::RenderLine(*line.font, line.text, options, rendered)) Paste(rendered, line.x, line.y, card);
    }
    // A little sensor noise.
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < card.image.m_nHeight; ++y)
        for (int x = 0; x < card.image.m_nWidth; ++x) {
            const int v = int(card.image.m_ppRows[y][x] + noise(rng));
            card.image.m_ppRows[y][x] = (unsigned char)std::max(0, std::min(255, v));
        }
    return card;
}

CRawImage Turned(const CRawImage& image, int option) {
    CRawImage out(image);
    if (option >= 1 && option <= 3) out.Rotate(nullptr, (unsigned long)option, 0.0);
    return out;
}

}  // namespace iprecogtest
