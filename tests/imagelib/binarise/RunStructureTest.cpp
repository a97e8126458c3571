#include <gtest/gtest.h>

#include <vector>

#include "BinariserFixture.h"
#include "TestSupport.h"
#include "imagelib/binarise/ConThld.h"
#include "imagelib/binarise/Fuzz.h"
#include "imagelib/binarise/RunStructure.h"

using testsupport::Binarise;
using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;

namespace {

// Grid lines 3 pixels thick at 60 +- 2 on a page of 200 +- 3.
bool OnStroke(int x, int y) { return x % 12 < 3 || y % 15 < 3; }
CRawImage TextLike() {
    return MakeImage(96, 90, 8, [](int x, int y, int) {
        return OnStroke(x, y) ? 58 + (x * 3 + y) % 5 : 197 + (x + y * 5) % 7;
    });
}

// CConThld's binarisation through the buffer names it uses.
CRawImage RunConThld(CRawImage& grey) {
    CRawImage binary;
    binary.Init(grey.m_nWidth, grey.m_nHeight, 1, 300);
    CConThld thld;
    thld.SetInImgBuf(grey.m_nWidth, grey.m_nHeight, grey.m_ppRows);
    thld.SetOutImgBuf(binary.m_nWidth, binary.m_nHeight, binary.m_ppRows);
    thld.SetProMode(0);
    EXPECT_EQ(thld.Binarize(), 1);
    return binary;
}

void ExpectStrokes(const CRawImage& binary) {
    for (int y = 0; y < binary.m_nHeight; ++y) {
        for (int x = 0; x < binary.m_nWidth; ++x) ASSERT_EQ(Black(binary, x, y), OnStroke(x, y)) << x << "," << y;
    }
}

}  // namespace

TEST(DarkRuns, CountersCarryOverRowEndsAndOpenRunsAreDropped) {
    // Row 0: L D D L L D ; row 1: D L D D D D (threshold 100: D = 10, L = 200).
    const int pixels[2][6] = {{200, 10, 10, 200, 200, 10}, {10, 200, 10, 10, 10, 10}};
    std::vector<std::vector<unsigned char>> rows(2, std::vector<unsigned char>(6));
    std::vector<unsigned char*> table;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) rows[y][x] = static_cast<unsigned char>(pixels[y][x]);
        table.push_back(rows[y].data());
    }
    const RunLengthHisto h = DarkRunHistogram(table.data(), 6, 2, 100);
    EXPECT_EQ(h[0], 2);  // the first pixel, and the light pixel after a light one
    EXPECT_EQ(h[2], 2);  // the run inside row 0, and the one across the row end
    EXPECT_EQ(h[4], 0);  // the run still open at the end of the image
    int64_t total = 0;
    for (int64_t c : h) total += c;
    EXPECT_EQ(total, 4);

    // A run of 256 or more is not counted.
    std::vector<unsigned char> longRow(300, 0);
    longRow[299] = 255;
    unsigned char* one[] = {longRow.data()};
    const RunLengthHisto none = DarkRunHistogram(one, 300, 1, 100);
    for (int64_t c : none) EXPECT_EQ(c, 0);
}

TEST(ConThld, UniformImageIsWhite) {
    for (int level : {0, 90, 200, 255}) {
        CRawImage grey = MakeImage(40, 30, 8, [level](int, int, int) { return level; });
        CConThld thld;
        thld.SetInImgBuf(40, 30, grey.m_ppRows);
        thld.GetRunHisto();
        thld.GetSlideProfile();
        EXPECT_EQ(thld.GetThres(), level - 1);  // no split: the only level minus one
        EXPECT_EQ(BlackCount(RunConThld(grey)), 0);
    }
}

TEST(ConThld, FallbackSplitLeavesOutAMostlyWhitePage) {
    // Without a profile GetThres splits the grey histogram; ties go to the later level.
    struct Case { int white, mid, dark, expected; };
    const Case cases[] = {
        {60, 20, 20, 99},   // 60 % at 255: split among 30 and 100 alone
        {0, 50, 50, 99},
        {40, 0, 60, 254},   // 30 and 255: every split between them ties, the last wins
    };
    for (const Case& c : cases) {
        CRawImage grey = MakeImage(10, 10, 8, [&](int x, int y, int) {
            const int i = y * 10 + x;
            return i < c.white ? 255 : i < c.white + c.mid ? 100 : 30;
        });
        CConThld thld;
        thld.SetInImgBuf(10, 10, grey.m_ppRows);
        EXPECT_EQ(thld.GetThres(), c.expected) << c.white << "/" << c.mid;
    }
}

TEST(ConThld, TextStrokesComeOutBlack) {
    CRawImage grey = TextLike();
    ExpectStrokes(RunConThld(grey));
    const tagSIZE size = CConThld().GetSize();
    EXPECT_EQ(size.cx, 0);
}

TEST(ConThld, MeasuresNeedCandidates) {
    CConThld thld;
    EXPECT_EQ(thld.GetBC(0), 0);
    EXPECT_EQ(thld.GetSPN(1), 0);
    EXPECT_EQ(thld.GetURN(0), 0);
    EXPECT_EQ(thld.GetLRN(0), 0);
}

TEST(Fuzz, TextStrokesComeOutBlack) {
    CRawImage grey = TextLike();
    CFuzz fuzz;
    ExpectStrokes(Binarise<CFuzz>(fuzz, grey));
}

TEST(Fuzz, UniformImageStaysWhite) {
    for (int level : {0, 77, 254, 255}) {
        CRawImage grey = MakeImage(33, 21, 8, [level](int, int, int) { return level; });
        CFuzz fuzz;
        EXPECT_EQ(BlackCount(Binarise<CFuzz>(fuzz, grey)), 0) << level;
    }
    // One dark pixel in a large page does not blacken the page either.
    CRawImage page = MakeImage(1200, 1000, 8, [](int x, int y, int) { return x == 5 && y == 5 ? 0 : 230; });
    CFuzz fuzz;
    EXPECT_LE(BlackCount(Binarise<CFuzz>(fuzz, page)), 1);
}
