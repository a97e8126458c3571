// Line locating: the driver's order of work and common checks, the grey-level locator on rendered
// card lines, and the line checks (space, height, text-likeness).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "FlowSteps.h"
#include "LineCard.h"
#include "LocateCharFixture.h"
#include "TestSupport.h"
#include "tools/render/GlyphRender.h"
#include "kernel/flow/LocateLineProcess.h"

using libRURuzuKernal::CAnchor;
using libRURuzuKernal::CLine;
using libRURuzuKernal::CMatch;
using libRURuzuKernal::CLocateInfo;
using libRURuzuKernal::CLocateLineProcess;
using libRURuzuKernal::CLocateMethod;
using libRURuzuKernal::CRegion;

namespace {

// Keeps the lines handed to the assignment step and answers a scripted result.
class RecordingLocator : public CLocateLineProcess {
public:
    // Handed back by every call below. The driver takes 0 as a finished assignment, while a
    // non-zero value makes LocateLine go on to its next method.
    int answer = 0;
    std::vector<std::vector<tagRECT>> handed;
    // Stores a copy of the located lines as they stand at this moment and leaves region.vecLine
    // alone. Tests using this locator therefore see what the driver hands over, not an assignment
    // to template lines. An empty handed list means that the assignment step was not reached.
    int PostProcessLinePos(CRegion& region, std::vector<CAnchor>&, bool, int) override {
        handed.push_back(region.locateLine.locateInfo.vecRect);
        return answer;
    }
};

CLocateMethod Method(int number) {
    CLocateMethod m;
    m.nLocateMethod = number;
    return m;
}

// A region covering the whole card, searching rows and ends over the whole work image, with
// limits in pixels.
CRegion WholeCardRegion(const CRawImage& card, std::vector<int> methods) {
    CRegion region;
    region.rcRegion = {0, 0, card.m_nWidth, card.m_nHeight};
    // Row and end areas start out as percentages of the region. LocateLine turns them into pixels
    // in place, so a region that has been through a run can't be taken for a fresh one.
    region.locateLine.rcRowArea = {0, 0, 100, 100};
    region.locateLine.rcEndArea = {0, 0, 100, 100};
    CLocateInfo& info = region.locateLine.locateInfo;
    info.nMinElementNum = 1;
    info.nMinHeight = 20;
    info.nMaxHeight = 70;
    info.nMinSpace = 5;
    info.nMaxSpace = 200;
    info.nMinWidth = 40;
    // The order given here is the order in which the driver tries the methods, and a number may
    // appear more than once.
    for (int m : methods) info.vecCLocateMethod.push_back(Method(m));
    return region;
}

class LocateLineTest : public ::testing::Test {
protected:
    RecordingLocator locator;
    std::vector<CAnchor> anchors;

    int Run(const CRawImage& image, CRegion& region) {
        // The image goes in as a pointer, so it has to outlive the LocateLine call. Each caller
        // keeps it in a local of the test body.
        locator.SetFullImage(std::vector<const CRawImage*>{&image});
        return locator.LocateLine(region, anchors);
    }
};

// Without the spaces the lines have 14, 19 and 14 characters. The character limits of the
// component tests at the end depend on these counts, so a change of text here has to keep them in
// step.
const std::vector<std::string> kLines = {"SURNAME EXAMPLE", "GIVEN NAMES ANNA MARIA", "BORN 12.03.1985"};

TEST_F(LocateLineTest, GreyLevelLocatorFindsRenderedLines) {
    for (double slope : {0.0, 0.004}) {
        SCOPED_TRACE(slope);
        testsupport::LineCardOptions options;
        options.slope = slope;
        testsupport::LineCard card;
        ASSERT_TRUE(testsupport::MakeLineCard(kLines, options, card));
        CRegion region = WholeCardRegion(card.image, {0});
        // All three lines are needed. With the helper's minimum of 1, a run that lost a line would
        // still be good enough for the locator.
        region.locateLine.locateInfo.nMinElementNum = 3;
        ASSERT_EQ(Run(card.image, region), 0);
        ASSERT_EQ(locator.handed.size(), 1u);
        const std::vector<tagRECT>& found = locator.handed[0];
        ASSERT_EQ(found.size(), kLines.size());
        // Rows within 2 pixels of the ink; the ends are searched in blocks of a fortieth of the
        // area's width (25 pixels here), the right end then pushed 10 pixels out and the left end
        // 5 pixels; every line then takes the common left edge.
        const int block = card.image.m_nWidth / 40;
        // Starts at the image width, beyond every ink box, so that the first line replaces it.
        int64_t leftmost = card.image.m_nWidth;
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            const tagRECT& ink = card.inkBoxes[i];
            EXPECT_LE(std::llabs(found[i].top - ink.top), 2);
            EXPECT_LE(std::llabs(found[i].bottom - ink.bottom), 2);
            EXPECT_GE(found[i].right, ink.right);
            // The right end may overshoot by at most one search block plus the push outwards: 25 +
            // 10 = 35 pixels on a card 1000 wide.
            EXPECT_LE(found[i].right, ink.right + block + 10);
            leftmost = std::min(leftmost, ink.left);
        }
        for (const tagRECT& r : found) {
            EXPECT_LE(r.left, leftmost);
            // The common left edge may lie at most 25 + 5 = 30 pixels left of the leftmost ink. It
            // is measured against the leftmost line, as shorter or indented lines are stretched to
            // the same edge.
            EXPECT_GE(r.left, leftmost - block - 5);
            EXPECT_EQ(r.left, found[0].left);
        }
        // The fixture's locator serves both slopes, and the check for exactly one hand-over needs
        // an empty list at the start of each pass.
        locator.handed.clear();
    }
}

TEST_F(LocateLineTest, RegionOffsetMovesLinesIntoDocumentCoordinatesAndRightAlignsOnRequest) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    CRegion region = WholeCardRegion(card.image, {0});
    // The work image is cut at this offset, so its row 0 is row 50 of the card. The tops below are
    // compared with the ink boxes without adding 50, which holds only if the lines were moved back
    // to card coordinates before the hand-over.
    region.rcRegion = {30, 50, 900, 400};  // a region inside the card
    // With this type the lines share their right edge. In the test above, which leaves the type
    // alone, they share the left one.
    region.locateLine.locateInfo.nLineType = 1;
    ASSERT_EQ(Run(card.image, region), 0);
    const std::vector<tagRECT>& found = locator.handed.at(0);
    ASSERT_EQ(found.size(), 3u);
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_LE(std::llabs(found[i].top - card.inkBoxes[i].top), 2);
        EXPECT_EQ(found[i].right, found[0].right);
        EXPECT_GE(found[i].left, region.rcRegion.left);
        EXPECT_LE(found[i].right, region.rcRegion.right);
    }
}

TEST_F(LocateLineTest, TooSmallMinimumHeightStopsBeforeAnyMethod) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    CRegion region = WholeCardRegion(card.image, {0});
    region.locateLine.locateInfo.nMinHeight = 2;
    EXPECT_EQ(Run(card.image, region), 1);
    EXPECT_TRUE(locator.handed.empty());
    // The area still holds its percentage. A conversion would have made it 640, so the height
    // limit is tested before the areas are touched.
    EXPECT_EQ(region.locateLine.rcRowArea.bottom, 100);  // not converted
}

TEST_F(LocateLineTest, AreasAreConvertedOnceBeforeTheFirstMethodWhateverItIs) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    // Method 2 comes first so that the conversion can't depend on method 0 being the one that
    // starts.
    CRegion region = WholeCardRegion(card.image, {2, 0});
    region.locateLine.rcRowArea = {0, 0, 100, 40};  // rows 0 .. 255: the first two lines
    ASSERT_EQ(Run(card.image, region), 0);
    EXPECT_EQ(region.locateLine.rcRowArea.right, 1000);
    // 40 percent of 640 rows is 256. A second conversion for the second method would take 256 as a
    // percentage and give 1638, so this value also shows that the step ran only once.
    EXPECT_EQ(region.locateLine.rcRowArea.bottom, 256);
    EXPECT_EQ(locator.handed.at(0).size(), 2u);
}

TEST_F(LocateLineTest, RejectedOrUnknownMethodsPassOnToTheNext) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    // Number 7 matches no method. It is skipped without a hand-over and without ending the run, so
    // the last method 0 still gets its turn.
    CRegion region = WholeCardRegion(card.image, {0, 7, 0});
    locator.answer = 1;  // the assignment rejects every attempt
    // Once the list of methods is used up without an accepted assignment, the run answers 1.
    EXPECT_EQ(Run(card.image, region), 1);
    EXPECT_EQ(locator.handed.size(), 2u);  // both method-0 attempts reached the assignment
}

// The connected-component method cuts each line it places from the grey its steps left last and
// from the image they ended with; every method starts from the region as cut, whatever the
// methods before it did to their image.
TEST_F(LocateLineTest, ConnectedComponentLinesAreCutFromTheRegionsGreyAndItsBinaryImage) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    ASSERT_EQ(card.image.m_nBitCount, 8);
    CRegion region = WholeCardRegion(card.image, {0, 4});
    CLocateInfo& info = region.locateLine.locateInfo;
    info.nMaxWidth = card.image.m_nWidth;
    info.nMaxElementNum = -1;
    // The first method turns its own work image into a 1-bit one. If that image were carried over,
    // the second method's grey step would start from black and white, and the pixel comparison at
    // the end would fail.
    info.vecCLocateMethod[0].vecProcessImage.push_back(testsupport::BinariseStep());
    // The order of these two steps matters. The grey step leaves the 8-bit image that ends up in
    // imgWork2, and the binarise step after it leaves the 1-bit image for imgWork3.
    info.vecCLocateMethod[1].vecProcessImage.push_back(testsupport::GreyStep());
    info.vecCLocateMethod[1].vecProcessImage.push_back(testsupport::BinariseStep());
    region.vecLine.resize(kLines.size());
    for (CLine& line : region.vecLine) {
        // A range of 1 to 100 characters fits each line of the card, so the matching by character
        // count can't drop a template line here.
        line.recogInfo.locateInfo.nMinElementNum = 1;
        line.recogInfo.locateInfo.nMaxElementNum = 100;
    }
    locator.answer = 1;  // the first method's lines are refused
    // The result is 0 although the locator answers 1 to each assignment: the component method
    // places its lines itself and doesn't go through PostProcessLinePos.
    ASSERT_EQ(Run(card.image, region), 0);
    ASSERT_EQ(region.vecLine.size(), kLines.size());
    for (const CLine& line : region.vecLine) {
        SCOPED_TRACE(line.rcLine.top);
        const CRawImage& grey = line.recogInfo.imgWork2;
        const CRawImage& binary = line.recogInfo.imgWork3;
        ASSERT_EQ(grey.m_nBitCount, 8);
        ASSERT_EQ(binary.m_nBitCount, 1);
        EXPECT_EQ(binary.m_nWidth, grey.m_nWidth);
        EXPECT_EQ(binary.m_nHeight, grey.m_nHeight);
        // Compares the stored grey with the same rectangle cut from the untouched card. This
        // checks both the pixels and that rcLine is in card coordinates.
        EXPECT_TRUE(testsupport::SamePixels(grey, card.image.RegionCopy(line.rcLine)));
    }
}

TEST_F(LocateLineTest, GreyMethodOnColourImageLeavesNoLines) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    CRawImage colour;
    card.image.GrayToTrueColor(&colour);
    CRegion region = WholeCardRegion(colour, {0});
    // With a minimum of 0 an empty list is not too few lines, so the run gets as far as the
    // assignment step.
    region.locateLine.locateInfo.nMinElementNum = 0;
    EXPECT_EQ(Run(colour, region), 0);  // the tail runs on the empty list
    ASSERT_EQ(locator.handed.size(), 1u);
    EXPECT_TRUE(locator.handed[0].empty());
    // Called directly, the grey method reports 3. The driver's own answer above was 0, so this
    // code is not passed on to the caller of LocateLine.
    EXPECT_EQ(locator.LocateLinebyGrayChange(region.locateLine), 3);
}

TEST_F(LocateLineTest, GreyRowSearchRejectsBadAreas) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    CLocateInfo info;
    info.imgLocate = card.image;
    info.nMinElementNum = 1;
    info.nMinHeight = 20;
    info.nMaxHeight = 70;
    const tagRECT areas[] = {
        {0, 0, 1001, 640},   // wider than the image
        {0, 0, 1000, 641},   // taller
        {500, 0, 400, 640},  // reversed
        {-5, 0, 1000, 640},  // starts before the image
        {0, 100, 1000, 105}, // fewer than 6 rows: no candidates
    };
    for (const tagRECT& area : areas) {
        info.rcLocate = area;
        // Emptied for each area, so that the check below speaks for this area alone.
        info.vecRect.clear();
        EXPECT_EQ(locator.LocateLineGrayVertical(info), 1);
        EXPECT_TRUE(info.vecRect.empty());
    }
}

TEST_F(LocateLineTest, FlatPaperGivesUpAfterTwoHundredCandidates) {
    testsupport::LineCardOptions options;
    options.noise = 0;  // every row of flat paper is a local minimum of the row mean
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard({}, options, card));
    CLocateInfo info;
    info.imgLocate = card.image;
    info.rcLocate = {0, 0, 1000, 640};
    // With a minimum of 0 the answer 1 can't come from finding too few lines. On 640 equal rows it
    // is the number of candidates that ends the search.
    info.nMinElementNum = 0;
    info.nMinHeight = 20;
    EXPECT_EQ(locator.LocateLineGrayVertical(info), 1);
}

TEST(LocateLineChecks, LineSpaceCutsAtTheFirstWideGap) {
    CLocateLineProcess p;
    struct Case {
        int minElements;
        std::vector<tagRECT> lines;
        int result;
        size_t kept;
    } cases[] = {
        {3, {{0, 0, 9, 10}, {0, 20, 9, 30}, {0, 100, 9, 110}}, 1, 3},      // exactly the minimum: nothing
        {1, {{0, 0, 9, 10}, {0, 20, 9, 30}, {0, 40, 9, 50}}, 0, 3},        // gaps below nMaxSpace
        {1, {{0, 0, 9, 10}, {0, 20, 9, 30}, {0, 100, 9, 110}}, 0, 2},      // cut at the wide gap
        {1, {{0, 0, 9, 10}, {0, 80, 9, 90}, {0, 100, 9, 110}}, 0, 1},      // first gap wide: one line
    };
    // Read the cases by their gaps. In the third, rows 10 to 20 leave 10 and rows 30 to 100 leave
    // 70, above the limit of 50, so two lines stay. In the fourth the 70 comes first and only one
    // line stays, although the later gap of 10 would pass. In the first the wide gap is ignored,
    // because the list is already at its minimum.
    for (const Case& c : cases) {
        CLocateInfo info;
        info.nMinElementNum = c.minElements;
        info.nMaxSpace = 50;
        info.vecRect = c.lines;
        EXPECT_EQ(p.CheckLineSpace(info), c.result);
        EXPECT_EQ(info.vecRect.size(), c.kept);
    }
}

TEST(LocateLineChecks, HeightCheckRejectsOrTrims) {
    CLocateLineProcess p;
    CLocateInfo info;
    // The limit is 1.5 times 20, which is 30. A line has to be above it to count as too high, so
    // 31 fails and 30 passes.
    info.nStandardHeight = 20;
    info.vecRect = {{0, 5, 9, 36}, {0, 40, 9, 70}};  // 31 high (above 1.5 times), 30 high (not)
    // The second argument chooses what happens to a line that is too high: 1 refuses the whole
    // list, 2 trims the line, and 3 lets the list pass.
    EXPECT_EQ(p.CheckHeight(info, 1), -1);
    EXPECT_EQ(p.CheckHeight(info, 3), 0);
    EXPECT_EQ(p.CheckHeight(info, 2), 0);
    // Trimming keeps the bottom and moves the top to one standard height above it: 36 - 20 = 16.
    // The second line is exactly at the limit and keeps its top.
    EXPECT_EQ(info.vecRect[0].top, 16);
    EXPECT_EQ(info.vecRect[1].top, 40);
    info.vecRect = {{0, 0, 9, 12}};
    info.nStandardHeight = 7;  // 12 > 10.5: top = max(12 - 7, 0)
    p.CheckHeight(info, 2);
    EXPECT_EQ(info.vecRect[0].top, 5);
    info.vecRect = {{0, 0, 9, 40}};
    info.nStandardHeight = 50;  // never moved above row 0
    // The line is now 80 high, above 1.5 times 50 = 75, so its top moves to 80 - 50 = 30.
    info.vecRect[0].bottom = 80;
    p.CheckHeight(info, 2);
    EXPECT_EQ(info.vecRect[0].top, 30);
}

TEST(LocateLineChecks, InvalidLinesGoAndABlankLineStopsTheCheck) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    CRawImage& image = card.image;
    // A solid bar (one wide blob) at rows 400 .. 430.
    for (int y = 400; y < 430; ++y)
        for (int x = 100; x < 600; ++x) image.m_ppRows[y][x] = 10;
    // Clean white paper (no grain) at rows 500 .. 540.
    for (int y = 500; y < 540; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) image.m_ppRows[y][x] = 255;
    CRegion region;
    CLocateInfo& info = region.locateLine.locateInfo;
    // Assigned only after the bar and the white strip have been drawn, so that the check works on
    // an image that contains both.
    info.imgLocate = image;
    info.nMinElementNum = 0;
    // The bar's rectangle leaves some paper around the ink on each side. The blank one covers
    // exactly the white rows 500 to 539, since a row of ordinary paper would bring its grain into
    // the line.
    const tagRECT text = {40, 84, 520, 122}, bar = {40, 395, 640, 435}, blank = {40, 500, 640, 540};
    // The bar stands once before and once after the blank line. Only the first is reached and
    // removed, which shows that the blank line ends the check and is itself kept.
    info.vecRect = {text, bar, text, blank, bar};
    CLocateLineProcess p;
    EXPECT_EQ(p.RemoveInvalidLine(region), 0);
    ASSERT_EQ(info.vecRect.size(), 4u);  // the first bar went; checking stopped at the blank line
    EXPECT_EQ(info.vecRect[0].top, text.top);
    EXPECT_EQ(info.vecRect[1].top, text.top);
    EXPECT_EQ(info.vecRect[2].top, blank.top);
    EXPECT_EQ(info.vecRect[3].top, bar.top);
    // Nothing happens while the lines do not exceed the minimum count.
    info.nMinElementNum = 4;
    p.RemoveInvalidLine(region);
    EXPECT_EQ(info.vecRect.size(), 4u);
}

TEST(LocateLineChecks, MatchLinesAssignsByOverlapAndCarriesUnmatchedLinesAlong) {
    // Template lines at rows 10, 40, 70, 100 (an empty one at index 2 is never touched); the
    // located lines lie 5 rows lower, the one for row 40 is missing, and only the first four
    // template lines are considered, so the last located line stays unassigned.
    std::vector<CLine> T(5);
    const tagRECT rects[] = {{0, 10, 90, 20}, {0, 40, 90, 52}, {0, 0, 0, 0}, {0, 70, 90, 80}, {0, 100, 90, 110}};
    for (size_t k = 0; k < T.size(); ++k) T[k].rcLine = rects[k];
    CLocateInfo info;
    info.vecRect = {{2, 15, 80, 25}, {3, 75, 81, 85}, {4, 105, 82, 115}};
    // The sizes matter: byTemplate sets how many template lines are considered, and byLine has one
    // entry for each located line.
    std::vector<CMatch> byTemplate(4), byLine(3);  // the last template line is not considered
    auto same = [](const tagRECT& a, const tagRECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    CLocateLineProcess p;
    // The same 1 comes back further down when there is no located line, so the result doesn't tell
    // whether anything matched. The match lists and m_bLocated do.
    EXPECT_EQ(p.MatchLines(T, info, byTemplate, byLine), 1);

    EXPECT_EQ(byTemplate[0].nMatchIndex, 0);
    EXPECT_EQ(byTemplate[0].nMatchScore, 50);  // 5 rows of overlap over the smaller height 10
    EXPECT_EQ(byTemplate[1].nMatchIndex, -1);
    // Indexes are positions in the full template list. The empty line at index 2 is passed over
    // but still counted, so the line at row 70 is number 3.
    EXPECT_EQ(byTemplate[3].nMatchIndex, 1);
    EXPECT_EQ(byLine[0].nMatchIndex, 0);
    EXPECT_EQ(byLine[1].nMatchIndex, 3);
    // The located line at rows 105 to 115 overlaps only the fifth template line, which lies beyond
    // the four considered, so neither of them is assigned.
    EXPECT_EQ(byLine[2].nMatchIndex, -1);
    EXPECT_TRUE(same(T[0].rcLine, info.vecRect[0]));
    EXPECT_TRUE(same(T[3].rcLine, info.vecRect[1]));
    // Line 1 keeps its distance to line 0: 30 rows below the located line, its height kept.
    EXPECT_EQ(T[1].rcLine.top, 45);
    EXPECT_EQ(T[1].rcLine.bottom, 57);
    EXPECT_EQ(T[1].rcLine.left, 0);
    EXPECT_TRUE(T[1].m_bLocated);
    EXPECT_FALSE(T[2].m_bLocated);
    EXPECT_FALSE(T[4].m_bLocated);
    EXPECT_TRUE(same(T[4].rcLine, rects[4]));

    // The first template line unmatched takes its reference after it; no template line with a
    // rectangle, or no located line at all, changes nothing.
    std::vector<CLine> U(2);
    U[0].rcLine = {0, 10, 90, 20};
    U[1].rcLine = {0, 40, 90, 50};
    // Overlaps the second template line by rows 42 to 50, which is 8 of 10. The first has no
    // matched line before it, so it keeps its distance to the second: 42 - 30 = 12.
    info.vecRect = {{0, 42, 90, 52}};
    std::vector<CMatch> t2(2), l2(1);
    p.MatchLines(U, info, t2, l2);
    EXPECT_EQ(t2[1].nMatchIndex, 0);
    EXPECT_EQ(U[0].rcLine.top, 12);
    EXPECT_EQ(U[0].rcLine.bottom, 22);
    info.vecRect.clear();
    std::vector<CLine> V(1);
    V[0].rcLine = {0, 10, 90, 20};
    std::vector<CMatch> t3(1), l3;
    EXPECT_EQ(p.MatchLines(V, info, t3, l3), 1);
    EXPECT_FALSE(V[0].m_bLocated);
    EXPECT_EQ(t3[0].nMatchIndex, -1);
}

TEST(LocateLineChecks, CompareCcInfoOrdersByLeftThenRight) {
    EXPECT_TRUE(libRURuzuKernal::CompareCcInfo({1, 0, 5, 0}, {2, 0, 3, 0}));
    EXPECT_TRUE(libRURuzuKernal::CompareCcInfo({1, 0, 3, 0}, {1, 0, 5, 0}));
    // Equal boxes must compare false both ways. std::sort requires a strict weak ordering, and a
    // comparator that is true for equal elements makes its behaviour undefined.
    EXPECT_FALSE(libRURuzuKernal::CompareCcInfo({1, 0, 5, 0}, {1, 0, 5, 0}));
}

TEST(LocateLineFlow, TheFlowsLocatorLocatesAndAssignsTheTemplateLines) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    CRegion region = WholeCardRegion(card.image, {0});
    CLocateInfo& info = region.locateLine.locateInfo;
    // A maximum of -1 means no upper limit on the number of lines.
    info.nMaxElementNum = -1;
    info.bPostProcess = false;
    for (int i = 0; i < 3; ++i) {
        libRURuzuKernal::CLine line;
        line.nIndex = i;
        line.bExist = line.bStartOffset = true;
        region.vecLine.push_back(line);
    }
    // Uses the class itself and not the recording one, so its own PostProcessLinePos runs and
    // fills region.vecLine.
    CLocateLineProcess p;
    p.SetFullImage(card.image);
    std::vector<CAnchor> anchors;
    ASSERT_EQ(p.LocateLine(region, anchors), 0);
    EXPECT_EQ(region.locateLine.rcRowArea.right, 1000);
    ASSERT_EQ(region.vecLine.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(region.vecLine[i].m_bLocated);
        EXPECT_LE(std::llabs(region.vecLine[i].rcLine.top - card.inkBoxes[i].top), 2);
        EXPECT_LE(std::llabs(region.vecLine[i].rcLine.bottom - card.inkBoxes[i].bottom), 2);
    }
}

}  // namespace

namespace {

CRawImage Binary(const CRawImage& grey) { return testsupport::InkBinary(grey); }

TEST_F(LocateLineTest, ProjectionMethodsFindRenderedLines) {
    for (int method : {1, 3, 6}) {
        for (double slope : {0.0, 0.004}) {
            SCOPED_TRACE(testing::Message() << "method " << method << " slope " << slope);
            testsupport::LineCardOptions options;
            options.slope = slope;
            testsupport::LineCard card;
            ASSERT_TRUE(testsupport::MakeLineCard(kLines, options, card));
            const CRawImage bin = Binary(card.image);
            CRegion region = WholeCardRegion(bin, {method});
            region.locateLine.locateInfo.nMinElementNum = 3;
            region.locateLine.locateInfo.nMaxWidth = 1000;
            // Cleared before the run, because at(0) below has to be the hand-over of this method
            // and slope.
            locator.handed.clear();
            ASSERT_EQ(Run(bin, region), 0);
            const std::vector<tagRECT>& found = locator.handed.at(0);
            ASSERT_EQ(found.size(), kLines.size());
            for (size_t i = 0; i < found.size(); ++i) {
                SCOPED_TRACE(i);
                const tagRECT& ink = card.inkBoxes[i];
                EXPECT_LE(std::llabs(found[i].top - ink.top), 2);
                EXPECT_LE(std::llabs(found[i].bottom - ink.bottom), 2);
                // The left and right ends are held to 2 pixels on each line separately. Unlike the
                // grey locator, these methods leave no wide margin and no common left edge.
                EXPECT_LE(std::llabs(found[i].left - ink.left), 2);
                EXPECT_LE(std::llabs(found[i].right - ink.right), 2);
            }
        }
    }
}

// A 1-bit image with black blocks {left, top, right, bottom} (right and bottom one past).
CRawImage Blocks(int width, int height, std::vector<tagRECT> blocks) {
    CRawImage bin;
    bin.Init(width, height, 1, 300);
    // Blocks are half open, so one with bottom 80 has its last black row at 79. The row search
    // reports that last row, which is why the tests expect 79 and not 80.
    for (const tagRECT& b : blocks)
        for (int64_t y = b.top; y < b.bottom; ++y)
            for (int64_t x = b.left; x < b.right; ++x) bin.Setpointcolor(static_cast<int>(y), static_cast<int>(x), true);
    return bin;
}

CLocateInfo ProjectionInfo(CRawImage image) {
    CLocateInfo info;
    // Set before the image is moved into info, since the width and height can't be relied on after
    // the move.
    info.rcLocate = {0, 0, image.m_nWidth, image.m_nHeight};
    info.imgLocate = std::move(image);
    info.nMinElementNum = 1;
    info.nMinHeight = 20;
    info.nMaxHeight = 70;
    info.nMinSpace = 5;
    return info;
}

TEST(ProjectionLocator, FragmentsJoinALineWithinFiveRows) {
    CLocateLineProcess p;
    struct Case {
        int fragmentBottom;  // last row of the fragment run (rows fragmentBottom - 5 .. fragmentBottom)
        int type;
        int maxHeight;
        int64_t top;         // the line's top afterwards
    } cases[] = {
        {45, 2, 70, 40},  // 5 rows above the line's first row: merged
        {44, 2, 70, 50},  // 6 rows: dropped
        {45, 6, 70, 40},  // type 6, merged line within nMaxHeight
        {45, 6, 30, 50},  // type 6, merged line too tall
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragmentBottom);
        // The main block fills rows 50 to 79. The fragment is six rows high, too low to be a line
        // under nMinHeight 20, so it can only join the main line or be dropped. The + 1 turns its
        // last row into the half-open bottom that Blocks expects.
        CLocateInfo info = ProjectionInfo(Blocks(200, 200, {{0, 50, 150, 80}, {0, c.fragmentBottom - 5, 150, c.fragmentBottom + 1}}));
        info.nMaxHeight = c.maxHeight;
        ASSERT_EQ(p.LocateLineProjectVertical(info, c.type), 0);
        ASSERT_EQ(info.vecRect.size(), 1u);
        // Ending at row 45, the fragment is 50 - 45 = 5 rows away and the line grows up to row 40.
        // Ending at row 44 it is 6 away and the top stays 50. For type 6 the joined rows 40 to 79
        // are 40 high, which fits a limit of 70 but not one of 30.
        EXPECT_EQ(info.vecRect[0].top, c.top);
        EXPECT_EQ(info.vecRect[0].bottom, 79);
        // The row search doesn't look at columns: the line takes the right edge of the search
        // area, 200, and not the ink's 150.
        EXPECT_EQ(info.vecRect[0].right, 200);
    }
}

TEST(ProjectionLocator, GreyImagesEmptyAreasAndTooFewLinesFail) {
    CLocateLineProcess p;
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    CLocateInfo grey = ProjectionInfo(card.image);
    EXPECT_EQ(p.LocateLineProjectVertical(grey, 2), 1);
    CLocateInfo blank = ProjectionInfo(Blocks(100, 100, {}));
    EXPECT_EQ(p.LocateLineProjectVertical(blank, 2), 1);
    CLocateInfo few = ProjectionInfo(Blocks(200, 200, {{0, 50, 150, 80}}));
    few.nMinElementNum = 2;
    EXPECT_EQ(p.LocateLineProjectVertical(few, 2), 1);
    // A list that falls short of the minimum is not left half filled for the caller.
    EXPECT_TRUE(few.vecRect.empty());
}

TEST(ProjectionLocator, TallLineIsSplitAtItsThinnestRowOnlyWithSmallSpacing) {
    CLocateLineProcess p;
    // Two blocks joined by a thin neck at rows 58 .. 61: one run of rows 30 .. 89.
    const CRawImage image = Blocks(200, 200, {{0, 30, 150, 58}, {0, 58, 60, 62}, {0, 62, 150, 90}});
    for (int space : {4, 5}) {
        CLocateInfo info = ProjectionInfo(image);
        // A single unsplit line is fewer than 2, so the answer 1 shows that no split took place.
        info.nMinElementNum = 2;
        info.nMinSpace = space;
        info.nMinHeight = 20;
        // The run is 60 rows high and well within this limit, so the split doesn't depend on the
        // line being over the maximum height.
        info.nMaxHeight = 100;
        const int result = p.LocateLineProjectVertical(info, 2);
        if (space == 5) {
            EXPECT_EQ(result, 1);  // never split
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_EQ(info.vecRect.size(), 2u);
        EXPECT_EQ(info.vecRect[0].top, 30);
        // The neck's rows 58 to 61 are equally thin and the first of them is taken. Both parts
        // keep it, as the bottom of the upper line and the top of the lower one.
        EXPECT_EQ(info.vecRect[0].bottom, 58);
        EXPECT_EQ(info.vecRect[1].top, 58);
        EXPECT_EQ(info.vecRect[1].bottom, 89);
    }
}

TEST(ProjectionLocator, ColumnSearchGivesWorkImageColumns) {
    CLocateLineProcess p;
    // Ink at columns 40 .. 109 (columns 10 .. 79 of the line cut from x = 30).
    CLocateInfo info = ProjectionInfo(Blocks(200, 40, {{40, 0, 110, 40}}));
    info.rcLocate = {30, 0, 200, 40};
    info.nMinWidth = 40;
    info.nMaxWidth = 200;
    // The column search narrows lines that are already in the list, so the test supplies the
    // full-width line that a row search would have left.
    info.vecRect = {{0, 0, 200, 40}};
    EXPECT_EQ(p.LocateLineProjectHorizontal(info), 0);
    ASSERT_EQ(info.vecRect.size(), 1u);
    // In the strip cut at x = 30 the ink begins at column 10. Adding the offset gives 40, so the
    // result refers to the work image and not to the strip.
    EXPECT_EQ(info.vecRect[0].left, 40);
    EXPECT_EQ(info.vecRect[0].right, 110);
    info.vecRect = {{0, 0, 200, 40}};
    // The ink is 110 - 40 = 70 columns wide. A line outside the width limits is taken out of the
    // list and not cut down to fit.
    info.nMaxWidth = 60;  // too wide now
    p.LocateLineProjectHorizontal(info);
    EXPECT_TRUE(info.vecRect.empty());
}

TEST(ProjectionLocator, SparseLineGoesByProjectionButNotByMeanColumn) {
    CLocateLineProcess p;
    CLocateInfo info = ProjectionInfo(Blocks(200, 40, {{100, 0, 110, 40}}));  // 10 of 170 columns inked
    info.rcLocate = {30, 0, 200, 40};
    // The ink is 10 columns wide and passes this limit, so it is not the width that removes the
    // line in the projection search. It goes for having ink in so few columns.
    info.nMinWidth = 5;
    info.nMaxWidth = 200;
    info.vecRect = {{0, 0, 200, 40}};
    p.LocateLineProjectHorizontal(info);
    EXPECT_TRUE(info.vecRect.empty());
    // The list is filled again because the first search emptied it. Both searches have to start
    // from the same line.
    info.vecRect = {{0, 0, 200, 40}};
    p.LocateLineGrayHorizontalEx(info);
    ASSERT_EQ(info.vecRect.size(), 1u);
    EXPECT_EQ(info.vecRect[0].left, 100);
    EXPECT_EQ(info.vecRect[0].right, 110);
}

}  // namespace

namespace {


CLine TemplateLine(int index, bool exist = true, bool fromStart = true, bool fromEnd = false) {
    CLine line;
    line.nIndex = index;
    line.bExist = exist;
    line.bStartOffset = fromStart;
    line.bEndOffset = fromEnd;
    line.bNeedRecog = true;
    // One unit and one keyword are put in so that a test can tell a full copy of this line from
    // one whose lists were cleared.
    line.vecRecogUnit.resize(1);
    line.vecLineKeyWord.resize(1);
    return line;
}

std::vector<tagRECT> Stacked(std::vector<std::pair<int, int>> rows) {
    std::vector<tagRECT> out;
    for (auto [top, bottom] : rows) out.push_back({10, top, 300, bottom});
    return out;
}

TEST(AssignLines, ChainKeepsLinesAtANormalGap) {
    CLocateLineProcess p;
    CLocateInfo info;
    info.nMinSpace = 5;
    info.nMaxSpace = 30;
    info.nMaxElementNum = -1;
    std::vector<int> keep;
    info.vecRect = Stacked({{0, 20}, {30, 50}, {60, 80}});
    // The gaps are 10 and 10, inside 5 to 30, so the chain holds all three. In the next list the
    // gap from 50 to 200 is 150 and the chain ends after the second line.
    EXPECT_EQ(p.GetRevomeLineInfo(info, true, keep), 0);
    EXPECT_EQ(keep, (std::vector<int>{0, 1, 2}));
    info.vecRect = Stacked({{0, 20}, {30, 50}, {200, 220}});
    EXPECT_EQ(p.GetRevomeLineInfo(info, true, keep), 0);
    EXPECT_EQ(keep, (std::vector<int>{0, 1}));
    // From the end the last line has no predecessor; the chain goes on from the line above it.
    EXPECT_EQ(p.GetRevomeLineInfo(info, false, keep), 0);
    EXPECT_EQ(keep, (std::vector<int>{0, 2}));
    info.vecRect = Stacked({{0, 20}, {30, 50}});
    // With two lines there is no chain to judge: the answer is 1 and the list, still filled from
    // the call before, is emptied. A caller must not read that empty list as an order to drop
    // every line.
    EXPECT_EQ(p.GetRevomeLineInfo(info, true, keep), 1);
    EXPECT_TRUE(keep.empty());
}

TEST(AssignLines, SurplusLineBeyondTheChainIsRemovedButAnEmptyChainRemovesNothing) {
    for (int lines : {3, 2}) {
        SCOPED_TRACE(lines);
        CLocateLineProcess p;
        CRegion region;
        region.rcRegion = {0, 0, 400, 400};
        region.vecLine = {TemplateLine(0), TemplateLine(1)};
        for (CLine& l : region.vecLine) l.bNeedRecog = false;  // nothing to read: locating answers 0
        CLocateInfo& info = region.locateLine.locateInfo;
        info.nMinSpace = 5;
        info.nMaxSpace = 30;
        info.nMaxElementNum = -1;
        info.bPostProcess = true;
        info.nMinElementNum = 0;  // never stops the surplus search by itself
        // With three lines the one at row 200 lies outside the chain and is removed. With two
        // lines the chain is empty, and both lines have to survive.
        info.vecRect = lines == 3 ? Stacked({{0, 20}, {30, 50}, {200, 220}}) : Stacked({{0, 20}, {30, 50}});
        std::vector<CAnchor> anchors;
        EXPECT_EQ(p.PostProcessLinePos(region, anchors, false, 0), 0);
        EXPECT_EQ(info.vecRect.size(), 2u);
        EXPECT_EQ(region.vecLine.at(1).rcLine.top, 30);
    }
}

TEST(AssignLines, MarginsWidenButNeverPastNeighboursOrTheRegion) {
    CLocateLineProcess p;
    CRegion region;
    region.rcRegion = {5, 5, 400, 400};
    region.vecLine = {TemplateLine(0), TemplateLine(1)};
    region.locateLine.nTopPlus = -20;
    region.locateLine.nBottomPlus = 3;
    region.locateLine.nLeftPlus = -50;
    CLocateInfo& info = region.locateLine.locateInfo;
    info.nMaxElementNum = -1;
    info.bPostProcess = false;
    info.vecRect = Stacked({{10, 30}, {40, 60}});
    std::vector<CAnchor> anchors;
    ASSERT_EQ(p.PostProcessLinePos(region, anchors, false, 0), 0);
    EXPECT_EQ(region.vecLine[0].rcLine.top, 5);     // the region's top
    EXPECT_EQ(region.vecLine[0].rcLine.bottom, 33);
    // 40 - 20 = 20 would reach into the line above, so the top stops at 30. The limit is the
    // bottom as located and not the widened 33, so neighbouring lines may overlap by the bottom
    // margin.
    EXPECT_EQ(region.vecLine[1].rcLine.top, 30);    // the previous line's unwidened bottom
    EXPECT_EQ(region.vecLine[1].rcLine.bottom, 63);
    // 10 - 50 = -40 is held at the region's left edge, 5.
    EXPECT_EQ(region.vecLine[0].rcLine.left, 5);
    EXPECT_EQ(info.vecRect[1].top, 40);  // the located list stays unwidened
    region.locateLine.nTopPlus = 7;  // a positive top margin changes nothing
    // Fresh template lines, because the first assignment has already written its widened
    // rectangles into the old ones.
    region.vecLine = {TemplateLine(0), TemplateLine(1)};
    ASSERT_EQ(p.PostProcessLinePos(region, anchors, false, 0), 0);
    EXPECT_EQ(region.vecLine[1].rcLine.top, 40);
}

TEST(AssignLines, SurplusLocatedLinesRepeatTheLastTemplateLine) {
    for (int maxElements : {-1, 3}) {
        SCOPED_TRACE(maxElements);
        CLocateLineProcess p;
        std::vector<CLine> T = {TemplateLine(0), TemplateLine(1), TemplateLine(2)};
        CLocateInfo info;
        info.nMinElementNum = 2;
        info.nMaxElementNum = maxElements;
        info.vecRect = Stacked({{0, 20}, {30, 50}, {60, 80}, {90, 110}});
        EXPECT_TRUE(p.ConfirmLinePos(T, info, false));
        // Four lines were located for three template lines, so the list grows by a copy of the
        // last one, with its index carried on to 3.
        ASSERT_EQ(T.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(T[i].rcLine.top, info.vecRect[i].top);
        EXPECT_EQ(T[3].nIndex, 3);
        // Under a maximum of 3 the fourth line is still added and gets its rectangle. It is marked
        // as not present and not to be read, and its units and keywords are cleared. With -1 it
        // stays a full copy.
        const bool inert = maxElements != -1;
        EXPECT_EQ(T[3].bExist, !inert);
        EXPECT_EQ(T[3].bNeedRecog, !inert);
        EXPECT_EQ(T[3].vecRecogUnit.empty(), inert);
        EXPECT_EQ(T[3].vecLineKeyWord.empty(), inert);
    }
}

TEST(AssignLines, OptionalLineBetweenTheStopsIsRemoved) {
    CLocateLineProcess p;
    // The first line is fixed from the start and the third from the end. With two located lines
    // nothing is left for the optional one between them.
    std::vector<CLine> T = {TemplateLine(0, true, true, false), TemplateLine(1, false),
                            TemplateLine(2, true, false, true)};
    CLocateInfo info;
    info.nMinElementNum = 2;
    info.nMaxElementNum = -1;
    info.vecRect = Stacked({{0, 20}, {60, 80}});
    EXPECT_TRUE(p.ConfirmLinePos(T, info, false));
    ASSERT_EQ(T.size(), 2u);
    EXPECT_EQ(T[0].nIndex, 0);
    EXPECT_EQ(T[0].rcLine.top, 0);
    EXPECT_EQ(T[1].nIndex, 2);
    EXPECT_EQ(T[1].rcLine.top, 60);
    // Too few located lines for the minimum.
    info.nMinElementNum = 3;
    EXPECT_FALSE(p.ConfirmLinePos(T, info, false));
}

TEST(AssignLines, KeywordLinePassesAtItsThreshold) {
    // "NAMX" printed in OCR-B, its characters located and read through the recognition kernel:
    // three of the keyword's four characters agree, 75 in a hundred.
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    // The check needs a real OCR-B font to print from. On a machine without it the test is skipped
    // and does not fail.
    if (!ocrb) GTEST_SKIP() << "OCR-B not installed";
    render::RenderedLine printed;
    ASSERT_TRUE(render::RenderLine(*ocrb, U"NAMX", render::LineOptions{}, printed));
    flowtest::ZoneReader zone;
    // The agreement is 3 of 4, which is 75. The pair of thresholds shows that an equal score
    // passes and that one more point fails.
    for (int threshold : {75, 76}) {
        CLocateLineProcess p;
        p.SetFullImage(printed.image);
        CRegion region;
        region.vecLine = {TemplateLine(0)};
        region.vecLine[0].reconvertInfo.strContent = L"NAME";
        region.vecLine[0].reconvertInfo.nThreshold = threshold;
        libRURuzuKernal::CRecogInfo& item = region.vecLine[0].recogInfo;
        // No character boxes are given, so the component method set on the next line has to find
        // them in the printed image.
        item = locatechartest::ItemWithBoxes({}, 4);
        item.locateInfo.vecCLocateMethod = {locatechartest::ComponentMethod()};
        item.vecKernal = {flowtest::ZoneReader::Kernel()};
        std::vector<CAnchor> anchors;
        std::vector<tagRECT> lines = {tagRECT{0, 0, printed.image.m_nWidth, printed.image.m_nHeight}};
        EXPECT_EQ(p.CheckKeywords(region, anchors, lines), threshold == 75 ? 0 : 1);
        // item refers into region.vecLine, so the text is read back from the template line itself.
        // It is there for both thresholds, also when the keyword check fails.
        EXPECT_EQ(flowtest::Text(item.vecResult), L"NAMX");
    }
    CLocateLineProcess p;
    CRegion plain;
    plain.vecLine = {TemplateLine(0)};
    std::vector<CAnchor> anchors;
    std::vector<tagRECT> lines = Stacked({{0, 20}});
    // A template line without keyword text passes without any reading. No image has been set on
    // this locator.
    EXPECT_EQ(p.CheckKeywords(plain, anchors, lines), 0);
}

}  // namespace

namespace {

std::vector<tagPOINT> Quad(int left, int top, int right, int bottom) {
    // The corners run clockwise from the top left. The margin checks below pick them by index: 0
    // is top left, 1 top right, 2 bottom right.
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

CRegion DetectorRegion(int lines) {
    CRegion region;
    region.rcRegion = {100, 100, 500, 400};
    for (int i = 0; i < lines; ++i) region.vecLine.push_back(TemplateLine(i));
    return region;
}

TEST(DetectorLocator, QuadrilateralsInTheRegionGoToTheTemplateLinesInOrder) {
    CLocateLineProcess p;
    CRegion region = DetectorRegion(3);
    EXPECT_EQ(p.LocateLineByDBnet(region), 1);  // nothing detected
    // Five in the region: two cross its border, one only touches it, the rest lie inside.
    p.m_vecTextLinePoints = {Quad(90, 120, 300, 140), Quad(120, 150, 300, 170), Quad(100, 180, 300, 200),
                             Quad(120, 210, 300, 230), Quad(120, 240, 520, 260), Quad(120, 270, 300, 290),
                             Quad(10, 10, 50, 50)};
    // The first quadrilateral starts at x = 90, left of the region's 100, and is passed over.
    // Those at rows 150, 180 and 210 fill the three template lines in order, and the one at row
    // 270 finds no template line left.
    ASSERT_EQ(p.LocateLineByDBnet(region), 0);
    ASSERT_EQ(region.vecLine.size(), 3u);
    EXPECT_EQ(region.vecLine[0].rcLine.top, 150);
    EXPECT_EQ(region.vecLine[1].rcLine.top, 180);  // border included as "wholly inside"
    EXPECT_EQ(region.vecLine[2].rcLine.top, 210);
    EXPECT_EQ(region.locateLine.locateInfo.vecQuad.size(), 3u);
    EXPECT_EQ(region.vecLine[2].vecLinePoints.size(), 4u);

    CRegion touching = DetectorRegion(3);
    p.m_vecTextLinePoints = {Quad(50, 50, 100, 100)};  // corners on the border only
    // The answer 2 tells detections of which none is usable from no detections at all, which gives
    // 1.
    EXPECT_EQ(p.LocateLineByDBnet(touching), 2);
}

TEST(DetectorLocator, OneQuadrilateralLeavesOneTemplateLineAndMarginsWidenIt) {
    CLocateLineProcess p;
    CRegion region = DetectorRegion(3);
    // Unlike PostProcessLinePos, which widens rcLine, this method applies the margins only to the
    // line's four points.
    region.locateLine.nLeftPlus = -30;
    region.locateLine.nRightPlus = 4;
    region.locateLine.nTopPlus = -3;
    region.locateLine.nBottomPlus = 2;
    p.m_vecTextLinePoints = {Quad(120, 150, 300, 170)};
    ASSERT_EQ(p.LocateLineByDBnet(region), 0);
    ASSERT_EQ(region.vecLine.size(), 1u);
    EXPECT_EQ(region.vecLine[0].nIndex, 0);
    // The rectangle is the quadrilateral as detected; the point list is widened and clamped.
    EXPECT_EQ(region.vecLine[0].rcLine.left, 120);
    EXPECT_EQ(region.vecLine[0].rcLine.right, 300);
    const std::vector<tagPOINT>& q = region.vecLine[0].vecLinePoints;
    EXPECT_EQ(q[0].x, 100);  // 90 clamped to the region
    EXPECT_EQ(q[0].y, 147);
    // The right and bottom margins are added as they are: 300 + 4 = 304 and 170 + 2 = 172, both
    // inside the region.
    EXPECT_EQ(q[1].x, 304);
    EXPECT_EQ(q[2].y, 172);
}

TEST_F(LocateLineTest, DetectorMethodRunsThroughTheDriverWithoutTheCommonChecks) {
    testsupport::LineCard card;
    ASSERT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
    // Method 0 stands behind the detector method to show that it isn't tried once the first has
    // succeeded. It would have left an entry in handed.
    CRegion region = WholeCardRegion(card.image, {5, 0});
    region.rcRegion = {10, 10, 990, 630};
    region.vecLine = {TemplateLine(0), TemplateLine(1)};
    locator.m_vecTextLinePoints = {Quad(60, 88, 455, 118), Quad(60, 178, 609, 208)};
    ASSERT_EQ(Run(card.image, region), 0);
    EXPECT_TRUE(locator.handed.empty());  // the assignment step is not used
    // Detected points are already in document coordinates, so the region's offset of 10 must not
    // be added to them.
    EXPECT_EQ(region.vecLine[1].rcLine.top, 178);
}

}  // namespace

namespace {

// A region over the binary card at an offset, its template lines expecting min .. max characters.
struct ComponentCase {
    testsupport::LineCard card;
    CRawImage bin;
    CRegion region;

    explicit ComponentCase(std::vector<std::pair<int, int>> counts) {
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from the function
        // and can't be used in a constructor.
        EXPECT_TRUE(testsupport::MakeLineCard(kLines, {}, card));
        bin = Binary(card.image);
        region = WholeCardRegion(bin, {4});
        // The offset differs in x and y, so lines that were not moved back, or were moved with the
        // two swapped, would miss the ink boxes.
        region.rcRegion = {20, 30, 1000, 640};
        CLocateInfo& info = region.locateLine.locateInfo;
        info.nMaxHeight = 60;
        info.nMaxWidth = 1000;
        info.nMaxElementNum = -1;
        for (size_t i = 0; i < counts.size(); ++i) {
            CLine line = TemplateLine(static_cast<int>(i));
            line.recogInfo.locateInfo.nMinElementNum = counts[i].first;
            line.recogInfo.locateInfo.nMaxElementNum = counts[i].second;
            // This limit is for the character boxes inside a line. The widths set on the region
            // above are for whole lines.
            line.recogInfo.locateInfo.nMinWidth = 4;
            region.vecLine.push_back(line);
        }
    }
};

TEST_F(LocateLineTest, ComponentMethodGivesLinesAndCharacterBoxesToTemplateLines) {
    // The lines have 14, 19 and 14 printed characters, so each fits 10 to 30 with room for boxes
    // that merge or drop out.
    ComponentCase c({{10, 30}, {10, 30}, {10, 30}});
    ASSERT_EQ(Run(c.bin, c.region), 0);
    EXPECT_TRUE(locator.handed.empty());
    ASSERT_EQ(c.region.vecLine.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CLine& line = c.region.vecLine[i];
        const tagRECT& ink = c.card.inkBoxes[i];
        // The work image starts at the region's corner; the located lines are moved back.
        EXPECT_LE(std::llabs(line.rcLine.top - ink.top), 2);
        EXPECT_LE(std::llabs(line.rcLine.bottom - ink.bottom), 2);
        EXPECT_LE(std::llabs(line.rcLine.left - ink.left), 2);
        EXPECT_LE(std::llabs(line.rcLine.right - ink.right), 2);
        EXPECT_FALSE(line.recogInfo.locateInfo.vecRect.empty());
        EXPECT_GE(line.recogInfo.locateInfo.vecRect[0].left, 0);  // relative to the line
        EXPECT_FALSE(line.recogInfo.imgWork3.IsEmpty());
    }
    EXPECT_EQ(c.region.locateLine.locateInfo.vecRect.size(), 3u);
}

TEST_F(LocateLineTest, ComponentMethodMatchesFromTheBottomAndHonoursTheMaximum) {
    {
        ComponentCase c({{100, 200}, {10, 30}, {10, 30}});
        c.region.vecLine[0].bEndOffset = true;  // the first line decides the direction
        ASSERT_EQ(Run(c.bin, c.region), 0);
        ASSERT_EQ(c.region.vecLine.size(), 2u);
        EXPECT_EQ(c.region.vecLine[0].nIndex, 1);
        EXPECT_LE(std::llabs(c.region.vecLine[0].rcLine.top - c.card.inkBoxes[1].top), 2);
        EXPECT_LE(std::llabs(c.region.vecLine[1].rcLine.top - c.card.inkBoxes[2].top), 2);
    }
    {
        ComponentCase c({{10, 30}, {10, 30}, {10, 30}});
        // The card has three lines, but matching stops after two. It runs from the top here, so
        // the upper two are kept and the third template line goes.
        c.region.locateLine.locateInfo.nMaxElementNum = 2;
        ASSERT_EQ(Run(c.bin, c.region), 0);
        ASSERT_EQ(c.region.vecLine.size(), 2u);
        EXPECT_LE(std::llabs(c.region.vecLine[1].rcLine.top - c.card.inkBoxes[1].top), 2);
    }
    {
        ComponentCase c({{50, 60}, {50, 60}});
        CLocateLineProcess p;
        CRawImage grey;
        // LocateLineByCc is called without the driver, so the test has to supply the work image
        // itself.
        c.region.locateLine.locateInfo.imgLocate = c.bin;
        EXPECT_EQ(p.LocateLineByCc(c.region, grey), 3);  // no line has that many characters
        c.region.locateLine.locateInfo.nMinElementNum = 4;
        // The character ranges still fit no line, yet the answer changes from 3 to 2. The number
        // of lines is therefore checked before they are matched to template lines.
        EXPECT_EQ(p.LocateLineByCc(c.region, grey), 2);  // only three text lines
    }
}

}  // namespace
