// The identity card's back side: the rectangle from scripted readings of its key words, and the
// layout-only finder.
#include "CloudFixture.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;

enum : uint16_t {
    kZhong = 0x4E2D, kMin = 0x6C11, kGuo = 0x56FD, kQian = 0x7B7E, kFa = 0x53D1, kXian = 0x9650,
    kYou = 0x6709, kOther = 0x4E00
};

struct Reading {
    tagRECT box;
    uint16_t code;
    uint16_t distance;
};

// Reads the scripted box at the asked position; every other box fails.
class KeyReader : public corners::RecogPort {
public:
    std::vector<Reading> readings;
    int inits = 0;
    int RecogKernerInit(int mainType, int subType, int filter, int filling) override {
        EXPECT_EQ(mainType, 1);
        EXPECT_EQ(subType, 18);
        EXPECT_EQ(filter, 257);
        EXPECT_EQ(filling, 1);
        ++inits;
        return 0;
    }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        for (const Reading& r : readings)
            if (r.box.left == box.left && r.box.top == box.top) {
                result.wCandidate[0] = r.code;
                result.wDistance[0] = r.distance;
                return 0;
            }
        return 1;
    }
};

class BackRect : public CloudTest {
protected:
    KeyReader reader;
    CRawImage grey = Plain(1200, 1000);
    void SetUp() override { corners::SetRecogPort(&reader); }

    // One text line holding every scripted box (and one unread box).
    bool Find(CCloudGeneral& engine, tagRECT& back) {
        libIPLayout::TextLineInfo line;
        line.vecCharRect.push_back(tagRECT{5, 5, 25, 25});
        for (const Reading& r : reader.readings) line.vecCharRect.push_back(r.box);
        CCloudGeneral::TextLines lines{line};
        return engine.GetBackRect8Recog(lines, grey, back);
    }
};

TEST_F(BackRect, KeyTableHoldsTheFifteenCharactersUnseen) {
    CCloudGeneral engine;
    CCloudGeneral::KeyTable table(3);
    engine.SetMap(table);
    ASSERT_EQ(table.size(), 15u);
    EXPECT_EQ(table[0].first.wCandidate[0], kZhong);
    EXPECT_EQ(table[3].first.wCandidate[0], kMin);
    EXPECT_EQ(table[7].first.wCandidate[0], kQian);
    EXPECT_EQ(table[14].first.wCandidate[0], kXian);
    for (const auto& e : table) EXPECT_EQ(e.second, 0);
}

TEST_F(BackRect, OneCharacterOfEachLabelPlacesTheBack) {
    // 签 opens the authority label; 限 closes the validity label, whose start it points back to.
    reader.readings = {{{400, 600, 430, 630}, kQian, 30}, {{499, 660, 529, 690}, kXian, 30}};
    CCloudGeneral engine;
    tagRECT back;
    ASSERT_TRUE(Find(engine, back));
    EXPECT_EQ(reader.inits, 1);
    // pitch 33: starts 400 and 400, ends 529 and 529; len 129, mean height 30.
    EXPECT_EQ(back.left, 400 - 2 * 129);
    EXPECT_EQ(back.right, 1109);   // 529 + 4.5 x 129
    EXPECT_EQ(back.top, 148);      // 600 - 3.5 x 129
    EXPECT_EQ(back.bottom, 765);   // 690 + 2.5 x 30
    EXPECT_EQ(engine.m_nBackBottom, 735);
}

TEST_F(BackRect, TitleAlonePlacesTheBackAboveItsBottomLine) {
    struct Case {
        std::vector<Reading> readings;
        const char* what;
    } cases[] = {
        {{{{400, 300, 440, 340}, kZhong, 30}, {{736, 300, 776, 340}, kGuo, 30}}, "first and last"},
        {{{{400, 300, 440, 340}, kZhong, 30}}, "first only"},
        {{{{400, 300, 440, 340}, kZhong, 30}, {{900, 100, 940, 140}, kMin, 5}}, "民 never counts"},
        // Two readings of 中: the closer one stays; a tie goes to the later.
        {{{{10, 300, 50, 340}, kZhong, 40}, {{400, 300, 440, 340}, kZhong, 30}, {{20, 300, 60, 340}, kZhong, 35}},
         "smaller distance"},
        {{{{10, 300, 50, 340}, kZhong, 30}, {{400, 300, 440, 340}, kZhong, 30}}, "later of equals"},
    };
    for (const Case& c : cases) {
        reader.readings = c.readings;
        CCloudGeneral engine;
        tagRECT back;
        ASSERT_TRUE(Find(engine, back)) << c.what;
        // pitch 40 + 16; the title spans 400 .. 776, 40 high.
        EXPECT_EQ(back.left, 151) << c.what;    // 400 - 0.66 x 376
        EXPECT_EQ(back.top, 260) << c.what;
        EXPECT_EQ(back.right, 888) << c.what;   // 776 + 0.3 x 376
        EXPECT_EQ(back.bottom, 648) << c.what;  // 340 + 7.7 x 40
        EXPECT_EQ(engine.m_nBackBottom, 588) << c.what;
    }
}

TEST_F(BackRect, TitleWithOneLabelTakesTheLabelsBottom) {
    const Reading zhong{{400, 300, 440, 340}, kZhong, 30};
    reader.readings = {zhong, {{420, 500, 450, 530}, kYou, 30}};
    CCloudGeneral engine;
    tagRECT back;
    ASSERT_TRUE(Find(engine, back));
    EXPECT_EQ(back.bottom, 550);
    EXPECT_EQ(engine.m_nBackBottom, 550);

    reader.readings = {zhong, {{420, 500, 450, 530}, kFa, 30}};
    ASSERT_TRUE(Find(engine, back));
    EXPECT_EQ(back.bottom, 530 + 4 * 30);
    EXPECT_EQ(engine.m_nBackBottom, 650);
}

TEST_F(BackRect, LabelsThatDisagreeFallBackToTheTitle) {
    const Reading zhong{{400, 300, 440, 340}, kZhong, 30};
    const Reading qian{{400, 600, 430, 630}, kQian, 30};
    struct Case {
        Reading validity;
        bool title;
        const char* what;
    } cases[] = {
        {{{540, 660, 570, 690}, kXian, 30}, true, "starts 40 apart"},
        {{{499, 610, 529, 640}, kXian, 30}, true, "validity not below"},
        {{{540, 660, 570, 690}, kXian, 30}, false, "no title: nothing"},
    };
    for (const Case& c : cases) {
        reader.readings = {qian, c.validity};
        if (c.title) reader.readings.push_back(zhong);
        CCloudGeneral engine;
        tagRECT back{1, 2, 3, 4};
        EXPECT_EQ(Find(engine, back), c.title) << c.what;
        EXPECT_EQ(back.left, c.title ? 151 : 1) << c.what;
    }
}

TEST_F(BackRect, UnusableReadingsGiveNoBack) {
    struct Case {
        std::vector<Reading> readings;
        const char* what;
    } cases[] = {
        {{}, "nothing read"},
        {{{{400, 300, 440, 400}, kZhong, 30}}, "too tall"},
        {{{{400, 300, 450, 340}, kZhong, 30}}, "too wide"},
        {{{{400, 300, 440, 340}, kOther, 30}}, "not a key character"},
        {{{{700, 300, 740, 340}, kZhong, 30}, {{400, 300, 440, 340}, kGuo, 30}}, "title read backwards"},
    };
    for (const Case& c : cases) {
        reader.readings = c.readings;
        CCloudGeneral engine;
        engine.m_nBackBottom = 77;
        tagRECT back{1, 2, 3, 4};
        EXPECT_FALSE(Find(engine, back)) << c.what;
        EXPECT_EQ(back.left, 1) << c.what;
        EXPECT_EQ(engine.m_nBackBottom, 0) << c.what;
    }
    // No line at all: nothing read, the boundary left.
    CCloudGeneral engine;
    engine.m_nBackBottom = 77;
    CCloudGeneral::TextLines none;
    tagRECT back;
    EXPECT_FALSE(engine.GetBackRectFast(none, grey, back));
    EXPECT_EQ(engine.m_nBackBottom, 77);
    EXPECT_EQ(reader.inits, int(std::size(cases)));
}

libIPLayout::TextLineInfo Layout(tagRECT rc, int chars) {
    libIPLayout::TextLineInfo line;
    line.rcLine = rc;
    line.vecCharRect.assign(size_t(chars), tagRECT{rc.left, rc.top, rc.left + 10, rc.bottom});
    return line;
}

TEST_F(CloudTest, LayoutBackFromTwoLabelLines) {
    CCloudGeneral engine;
    engine.m_nWorkWidth = engine.m_nWorkHeight = 1000;
    engine.m_nDstWidth = 856;
    engine.m_nDstHeight = 540;
    CCloudGeneral::TextLines lines{Layout({302, 462, 398, 492}, 4), Layout({300, 400, 400, 430}, 4),
                                   Layout({600, 100, 700, 130}, 7)};
    tagRECT back;
    ASSERT_TRUE(engine.GetBackRect(lines, back));
    EXPECT_EQ(back.left, 112);    // 300 - 21 x 98 / 11
    EXPECT_EQ(back.right, 879);   // 300 + 65 x 98 / 11
    EXPECT_EQ(back.top, 54);      // 400 - 39 x 62 / 7
    EXPECT_EQ(back.bottom, 532);  // 400 + 15 x 62 / 7
    EXPECT_EQ(engine.m_nBackBottom, 522);

    // A square output size does not fit the derived rectangle; there is no title line either.
    engine.m_nDstWidth = 540;
    EXPECT_FALSE(engine.GetBackRect(lines, back));
    EXPECT_EQ(engine.m_nBackBottom, 0);
    // Three characters in one of the labels: no pair.
    engine.m_nDstWidth = 856;
    lines[0] = Layout({302, 462, 398, 492}, 3);
    EXPECT_FALSE(engine.GetBackRect(lines, back));
}

TEST_F(CloudTest, LayoutBackFromTheTitleLine) {
    CCloudGeneral engine;
    engine.m_nWorkWidth = engine.m_nWorkHeight = 1000;
    CCloudGeneral::TextLines lines{Layout({200, 300, 500, 350}, 6), Layout({250, 240, 400, 290}, 5),
                                   Layout({150, 420, 450, 450}, 10), Layout({210, 310, 260, 340}, 5)};
    tagRECT back;
    ASSERT_TRUE(engine.GetBackRect(lines, back));
    EXPECT_EQ(back.left, 50);
    EXPECT_EQ(back.right, 546);   // 200 + 60 x 300 / 52
    EXPECT_EQ(back.top, 228);     // 350 - 21 x 300 / 52
    EXPECT_EQ(back.bottom, 540);  // 350 + 33 x 300 / 52
    EXPECT_EQ(engine.m_nBackBottom, 450);

    // Four characters above the title are too few.
    lines[1] = Layout({250, 240, 400, 290}, 4);
    EXPECT_FALSE(engine.GetBackRect(lines, back));
}

}  // namespace
