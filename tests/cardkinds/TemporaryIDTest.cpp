// The temporary identity card road: the card rectangle from the field labels or the number line,
// the key-word matching, and the road's answers, with a scripted character reader.
#include <map>

#include "CloudFixture.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;

// Characters are 30 x 30 squares; the reader knows a square by its top-left corner.
class PlacedReader : public corners::RecogPort {
public:
    std::map<std::pair<int64_t, int64_t>, uint16_t> codes;
    std::vector<int> inits;  // filling method of each initialisation
    int RecogKernerInit(int mainType, int subType, int filter, int filling) override {
        EXPECT_EQ(mainType, 1);
        EXPECT_EQ(subType, 7);
        EXPECT_EQ(filter, 1);
        inits.push_back(filling);
        return 1;
    }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        auto it = codes.find({box.left, box.top});
        if (it == codes.end()) return -1;
        result.wCandidate[0] = it->second;
        result.wDistance[0] = 5;
        return 0;
    }
};

// A white page on which words are drawn as rows of squares 40 pixels apart.
struct Page {
    CRawImage grey = Plain(1200, 1000, 8, 255);
    PlacedReader* reader;

    void Word(const std::vector<uint16_t>& text, int64_t x, int64_t y, int64_t drop = 0) {
        for (size_t i = 0; i < text.size(); ++i) {
            const int64_t left = x + 40 * int64_t(i), top = y + drop * int64_t(i);
            for (int64_t yy = top; yy < top + 30; ++yy)
                for (int64_t xx = left; xx < left + 30; ++xx) grey.m_ppRows[yy][xx] = 0;
            reader->codes[{left, top}] = text[i];
        }
    }
};

const std::vector<uint16_t> kName{0x59D3, 0x540D};
const std::vector<uint16_t> kEthnic{0x6C11, 0x65CF};
const std::vector<uint16_t> kNumber{0x516C, 0x6C11, 0x8EAB, 0x4EFD, 0x53F7, 0x7801};

class TemporaryID : public CloudTest {
protected:
    PlacedReader reader;
    Page page{Plain(1200, 1000, 8, 255), &reader};
    void SetUp() override { corners::SetRecogPort(&reader); }

    std::vector<tagRECT> Rects(CCloudGeneral& engine) {
        engine.m_nWorkWidth = page.grey.m_nWidth;
        engine.m_nWorkHeight = page.grey.m_nHeight;
        CRawImage binary;
        page.grey.GrayToBinary(&binary, 6);
        std::vector<tagRECT> rects(3);
        EXPECT_EQ(engine.GetTemporaryRURuzuRectFast(page.grey, binary, rects), 0);
        return rects;
    }
};

constexpr int S = 30;  // a square's width and height as the components give them

TEST_F(TemporaryID, LabelEdgesByPriority) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::vector<uint16_t>, std::pair<int64_t, int64_t>>> words;
        int64_t left, top, right, bottom;
    };
    // Name at (100, 100): L 120 (the mean of its two lefts), T 100.  Ethnicity at (100, 200).
    // Citizen number at (300, 800): L 400, T 800.
    const Case cases[] = {
        {"number only", {{kNumber, {300, 800}}}, int64_t(400 - 4.3 * S), int64_t(800 - 18.2 * S), 1199,
         int64_t(800 + 3.7 * S)},
        {"name and number", {{kName, {100, 100}}, {kNumber, {300, 800}}}, int64_t(120 - 2.1 * S),
         int64_t(100 - 2.4 * S), int64_t(120 + 29.5 * S), int64_t(800 + 3.7 * S)},
        {"name and ethnicity", {{kName, {100, 100}}, {kEthnic, {100, 200}}}, int64_t(120 - 2.1 * S),
         int64_t(100 - 2.4 * S), int64_t(120 + 23.8 * S), int64_t(200 + 15.6 * S)},
        // Ethnicity alone gives no left edge: the starting 0 becomes 1.
        {"ethnicity only", {{kEthnic, {300, 400}}}, 1, int64_t(400 - 5.1 * S), int64_t(320 + 23.8 * S),
         int64_t(400 + 15.6 * S)},
    };
    for (const Case& c : cases) {
        reader.codes.clear();
        page.grey = Plain(1200, 1000, 8, 255);
        for (const auto& w : c.words) page.Word(w.first, w.second.first, w.second.second);
        CCloudGeneral engine;
        const std::vector<tagRECT> rects = Rects(engine);
        ASSERT_EQ(rects.size(), 1u) << c.name;
        EXPECT_EQ(rects[0].left, c.left) << c.name;
        EXPECT_EQ(rects[0].top, c.top) << c.name;
        EXPECT_EQ(rects[0].right, c.right) << c.name;
        EXPECT_EQ(rects[0].bottom, c.bottom) << c.name;
        EXPECT_TRUE(engine.m_vecIDRects.empty());
    }
    EXPECT_EQ(reader.inits.front(), 0);
}

TEST_F(TemporaryID, LabelCharactersMustShareATop) {
    for (int64_t drop : {6, 7}) {
        reader.codes.clear();
        page.grey = Plain(1200, 1000, 8, 255);
        page.Word(kName, 100, 100, drop);
        CCloudGeneral engine;
        // Tops 7 apart: no label, no number line, and no rectangle is handed on.
        EXPECT_EQ(Rects(engine).size(), drop == 6 ? 1u : 0u) << drop;
    }
}

TEST(CloudTemporaryID, KeyWordMatching) {
    CCloudGeneral engine;
    auto key = [](const std::vector<uint16_t>& codes) {
        CCloudGeneral::KeyTable k;
        for (uint16_t c : codes) {
            OCR_RESULT r{};
            r.wCandidate[0] = c;
            k.emplace_back(r, 0);
        }
        return k;
    };
    auto read = [](uint16_t code, int64_t left, int64_t top) {
        OCR_RESULT r{};
        r.wCandidate[0] = code;
        r.rcChar = tagRECT{left, top, left + 20, top + 22};
        return r;
    };
    // One recognised 民 fills the 民 entries of both words.
    std::vector<OCR_RESULT> chars{read(0x6C11, 50, 10)};
    CCloudGeneral::KeyTable ethnic = key(kEthnic), number = key(kNumber);
    EXPECT_FALSE(engine.MatchMapChar(chars, ethnic));
    EXPECT_TRUE(ethnic.empty());  // not found: emptied
    chars.push_back(read(0x65CF, 80, 14));
    ethnic = key(kEthnic);
    EXPECT_TRUE(engine.MatchMapChar(chars, ethnic));
    EXPECT_EQ(ethnic[0].first.rcChar.left, 50);
    EXPECT_EQ(ethnic[0].second, 1);
    EXPECT_FALSE(engine.MatchMapChar(chars, number));

    // A later character of the same code overwrites the entry.
    chars = {read(0x59D3, 10, 100), read(0x540D, 40, 120), read(0x59D3, 70, 118)};
    CCloudGeneral::KeyTable name = key(kName);
    EXPECT_TRUE(engine.MatchMapChar(chars, name));
    EXPECT_EQ(name[0].first.rcChar.left, 70);

    std::vector<OCR_RESULT> none;
    name = key(kName);
    EXPECT_FALSE(engine.MatchMapChar(none, name));
    EXPECT_TRUE(name.empty());
    CCloudGeneral::KeyTable empty;
    EXPECT_FALSE(engine.MatchMapChar(chars, empty));

    // Averages: divided by the number of entries; an empty word leaves the values.
    int w = 0, h = 0, l = 0, t = 0;
    name = key(kName);
    engine.MatchMapChar(chars, name);
    engine.GetMapCharAvg(name, w, h, l, t);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 22);
    EXPECT_EQ(l, 55);
    EXPECT_EQ(t, 119);
    int a = 1, b = 2, c = 3, d = 4;
    engine.GetMapCharAvg(empty, a, b, c, d);
    EXPECT_EQ(a + b + c + d, 10);
}

// A number line of n characters, every third one wide, the rest narrow (8 x h).
libIPLayout::TextLineInfo NumberLine(int n, int64_t y, int h = 20) {
    libIPLayout::TextLineInfo line;
    int64_t x = 600;
    for (int i = 0; i < n; ++i) {
        const int w = i % 3 == 0 ? 14 : 8;
        line.vecCharRect.push_back(tagRECT{x, y, x + w, y + h});
        x -= 18;  // given right to left: the line is sorted by left when chosen
    }
    line.rcLine = tagRECT{x + 18, y, 614, y + h};
    return line;
}

TEST(CloudTemporaryID, NumberLineChoice) {
    struct Case {
        const char* name;
        std::vector<libIPLayout::TextLineInfo> lines;
        int64_t chosenY;  // -1: none
    };
    const Case cases[] = {
        {"17 then 19: the later", {NumberLine(17, 100), NumberLine(19, 200)}, 200},
        {"19 then 17: the later", {NumberLine(19, 100), NumberLine(17, 200)}, 200},
        {"18 beats a later 17", {NumberLine(18, 100), NumberLine(17, 200)}, 100},
        {"18 of height 11", {NumberLine(18, 100, 11)}, -1},
        {"5 characters", {NumberLine(5, 100)}, -1},
    };
    for (const Case& c : cases) {
        CCloudGeneral engine;
        CCloudGeneral::TextLines lines = c.lines;
        engine.GetTemporaryIDRect(lines);
        if (c.chosenY < 0) {
            EXPECT_TRUE(engine.m_vecIDRects.empty()) << c.name;
            continue;
        }
        ASSERT_GE(engine.m_vecIDRects.size(), 7u) << c.name;
        EXPECT_EQ(engine.m_vecIDRects[0].top, c.chosenY) << c.name;
        EXPECT_LT(engine.m_vecIDRects[1].left, engine.m_vecIDRects[2].left) << c.name;
    }
}

TEST_F(TemporaryID, NumberLinePlacesTheCard) {
    // Eighteen narrow digits 12 x 30 and wide gaps: no label is read, the number line is used.
    for (int i = 0; i < 18; ++i)
        for (int64_t y = 700; y < 730; ++y)
            for (int64_t x = 200 + 22 * i; x < 212 + 22 * i; ++x) page.grey.m_ppRows[y][x] = 0;
    CCloudGeneral engine;
    const std::vector<tagRECT> rects = Rects(engine);
    ASSERT_EQ(rects.size(), 1u);
    ASSERT_EQ(engine.m_vecIDRects.size(), 19u);
    // Height: (10 + 18 x 30) / 18; width units 1 each (12 / 30 < 0.7): (7 + 18 x 12) / 18.
    EXPECT_FLOAT_EQ(engine.m_fCharHeight, (10.0f + 18 * 30.0f) / 18.0f);
    EXPECT_FLOAT_EQ(engine.m_fCharWidth, (7.0f + 18 * 12.0f) / 18.0f);
    const tagRECT last = engine.m_vecIDRects.back();
    EXPECT_EQ(last.left, 200 + 22 * 17);
    EXPECT_EQ(rects[0].left, int64_t(double(last.left) - 43.28 * engine.m_fCharWidth));
    EXPECT_EQ(rects[0].top, int64_t(700.0 - 16.17 * engine.m_fCharHeight));
    EXPECT_EQ(rects[0].bottom, int64_t(730.0 + 1.8 * engine.m_fCharHeight));
}

TEST_F(TemporaryID, RoadAnswers) {
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    CRawImage narrow = Plain(50, 400);
    EXPECT_EQ(engine.ProcessTemporaryRURuzuFast(out, narrow, 4, 400, 600), -1);
    CRawImage low = Plain(400, 50);
    EXPECT_EQ(engine.ProcessTemporaryRURuzuFast(out, low, 4, 400, 600), -1);

    // A blank card: no text line, no rectangle, -5 (through the dispatcher).
    CRawImage blank = Plain(600, 400, 8, 255);
    EXPECT_EQ(engine.ProcessAll(out, blank, 4, 400, 600), -5);
    EXPECT_TRUE(out.empty());

    // Labels on an upright card: the labels give one card rectangle, and the road crops one
    // card, of the kind, upright.
    page.Word(kName, 100, 100);
    page.Word(kNumber, 300, 800);
    CCloudGeneral finder;
    const std::vector<tagRECT> rects = Rects(finder);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].top, int64_t(100 - 2.4 * S));
    CCloudGeneral road;
    EXPECT_EQ(road.ProcessTemporaryRURuzuFast(out, page.grey, 4, 400, 600), 4);
    EXPECT_EQ(road.m_nDirect, 0);
    EXPECT_EQ(road.m_nDstWidth, 600);
    EXPECT_EQ(out.size(), 1u);
}


TEST_F(TemporaryID, OneTextLineRead) {
    page.Word(kNumber, 300, 800);
    libIPLayout::TextLineInfo line;
    for (int i = 0; i < 6; ++i) line.vecCharRect.push_back(tagRECT{300 + 40 * i, 800, 330 + 40 * i, 830});
    line.vecCharRect.push_back(tagRECT{900, 800, 930, 830});  // unread
    CCloudGeneral engine;
    std::wstring text = L">";
    EXPECT_EQ(engine.recogOneTextLine(page.grey, line, text), 6);
    EXPECT_EQ(text, std::wstring(L">") + L"\u516C\u6C11\u8EAB\u4EFD\u53F7\u7801");
    EXPECT_EQ(reader.inits, std::vector<int>{1});
}

}  // namespace
