// Character locating: box filtering and clustering, merging and splitting, recognition-backed
// confirmation, slant correction and the locating loop, on small box sets and drawn images.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "FlowFixture.h"
#include "LocateCharFixture.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/flow/LocateChar.h"

namespace {

using namespace libRURuzuKernal;
using namespace locatechartest;

// ---- filtering, clustering and padding -----------------------------------------------------------

TEST(CharFilter, DeleteCharKeepsExactCountsSpacesAndNarrowBoxes) {
    CLocateChar locator;
    // Three boxes of a line needing three: nothing is filtered unless asked.
    CRecogInfo item = ItemWithBoxes({{10, 5, 20, 25}, {24, 5, 90, 25}, {94, 5, 104, 25}}, 3);
    // This image is default-constructed. The middle box is 66 wide against a limit of 40, yet it
    // stays because the line already holds exactly the minimum of three.
    CRawImage none;
    locator.ProcessCharInfo(none, item, false);
    EXPECT_EQ(item.locateInfo.vecRect.size(), 3u);

    // A too-wide box goes, but not when it was read as a space.
    item = ItemWithBoxes({{10, 5, 20, 25}, {24, 5, 90, 25}, {94, 5, 104, 25}, {108, 5, 118, 25}}, 2);
    // The minimum is now 2, so one of the four boxes may go. The paper is inked from the same
    // boxes, so each box has strokes under it when the grey image is looked at.
    item.imgWork2 = InkedPaper(200, 40, item.locateInfo.vecRect);
    item.vecResult = flowtest::Results(L"A B ");
    item.vecResult[1].wCandidate[0] = 32;
    locator.DeleteChar(item);
    EXPECT_EQ(item.locateInfo.vecRect.size(), 4u);
    // The same box now carries a letter instead of code 32, so its width of 66 counts against the
    // limit of 40. Its entry in vecResult has to go with it, because results are matched to boxes
    // by index.
    item.vecResult[1].wCandidate[0] = 'B';
    locator.DeleteChar(item);
    EXPECT_EQ(item.locateInfo.vecRect.size(), 3u);
    EXPECT_EQ(item.vecResult.size(), 3u);

    // A box 3 wide and 20 tall (15 %) on blank paper passes the grey and ratio tests.
    item = ItemWithBoxes({{10, 5, 20, 25}, {30, 5, 33, 25}, {40, 5, 50, 25}}, 1);
    item.imgWork2 = Paper(200, 40);
    // The fixture's minimum width of 5 would reject the 3-wide box on width alone, so it is
    // lowered to let that box reach the later tests. The two 10-wide boxes have no ink under them
    // either, and one box is expected to remain.
    item.locateInfo.nMinWidth = 2;
    locator.DeleteChar(item);
    ASSERT_EQ(item.locateInfo.vecRect.size(), 3u - 2u);
}

TEST(CharFilter, DeleteCharEmptiesTheLineRatherThanLeaveTooFew) {
    CLocateChar locator;
    CRecogInfo item = ItemWithBoxes({{10, 5, 20, 25}, {24, 5, 90, 25}, {94, 5, 104, 25}}, 2);
    item.imgWork2 = InkedPaper(200, 40, item.locateInfo.vecRect);
    // The ink was drawn for the original boxes before this widening. The three boxes are now 70,
    // 66 and 86 wide, all over the limit of 40, so none has a width the filter accepts.
    item.locateInfo.vecRect[0] = {10, 5, 80, 25};  // too wide: the count drops to the minimum
    item.locateInfo.vecRect[2] = {94, 5, 180, 25};
    locator.DeleteChar(item);
    // A minimum of 2 does not protect the last two boxes. The expected outcome is an empty vector,
    // so a caller must be ready for no boxes at all and not just for fewer.
    EXPECT_TRUE(item.locateInfo.vecRect.empty());
}

TEST(CharFilter, SameTypeRulesAndClusters) {
    CLocateChar locator;
    CRecogInfo item = ItemWithBoxes({{10, 5, 20, 25}, {24, 6, 34, 26}, {40, 30, 44, 34}, {60, 5, 70, 25}}, 2);
    const CLocateInfo& info = item.locateInfo;
    // The arguments after info are the box to test, the first and last index of the range to
    // compare it with, both included, and the rule type. The answer is the index of a matching
    // box, or -1 for none.
    EXPECT_EQ(locator.ConfirmSameType(info, 1, 0, 0, 2), 0);
    EXPECT_EQ(locator.ConfirmSameType(info, 2, 0, 1, 2), -1);  // far below and small
    // Boxes 0 and 1 both resemble box 3, and box 2 does not. Getting 1 shows that the range 0..2
    // is searched from its upper end downwards.
    EXPECT_EQ(locator.ConfirmSameType(info, 3, 0, 2, 2), 1);   // the nearest of the same kind first
    // Under type 2 this same pair matched, so the -1 comes from the type and not from the boxes.
    EXPECT_EQ(locator.ConfirmSameType(info, 1, 0, 0, 4), -1);
    EXPECT_EQ(locator.ConfirmSameType(info, 1, 1, 0, 1), -1);  // type 1 needs lo <= hi
    CLocateChar::RectClusters boxes;
    CLocateChar::ResultClusters results;
    CLocateChar::KernalClusters kernals;
    locator.ClusterChar(item, boxes, results, kernals, 2);
    ASSERT_EQ(boxes.size(), 2u);
    // Boxes 0, 1 and 3 form the first cluster although the small box 2 lies between them in the
    // vector, so members of a cluster need not be neighbours. The results stay empty because the
    // item has none.
    EXPECT_EQ(boxes[0].size(), 3u);
    EXPECT_TRUE(results.empty());
}

TEST(CharFilter, TwoBoxLinesAreClusteredAndTheLargestEarlyClusterKept) {
    CLocateChar locator;
    // A caption in small print left of a value in large print: the value's cluster is larger
    // and starts within the first third, so it is taken without reading.
    std::vector<tagRECT> boxes = {{2, 40, 8, 48}, {10, 40, 16, 48}};
    for (int i = 0; i < 5; ++i) boxes.push_back(tagRECT{30 + 14 * i, 5, 40 + 14 * i, 30});
    CRecogInfo item = ItemWithBoxes(boxes, 2);
    // The item has no kernels and no grey work image, so no reading could help here. The value
    // starts at column 30, well inside the first third (100) of this 300-wide image.
    item.locateInfo.imgLocate = Paper(300, 60);
    // The caption boxes are 8 tall, below the fixture's minimum of 10, so the limit is lowered to
    // make them acceptable on height.
    item.locateInfo.nMinHeight = 4;
    item.locateInfo.nMaxHeight = 40;
    CLocateChar::RectClusters c;
    CLocateChar::ResultClusters r;
    CLocateChar::KernalClusters k;
    locator.ClusterChar(item, c, r, k, 1);
    ASSERT_EQ(c.size(), 2u);
    locator.ProcessClusteredChar(item, c, r, k);
    ASSERT_EQ(item.locateInfo.vecRect.size(), 5u);
    EXPECT_EQ(item.locateInfo.vecRect[0].left, 30);
}

TEST(CharFilter, FarClusterIsKeptOnlyWhenReadConfidently) {
    ScriptedEngineGuard engine;
    CLocateChar locator;
    std::vector<tagRECT> boxes = {{2, 5, 12, 30}, {16, 5, 26, 30}};
    // This group starts at column 200 of 300, past the first third, so being the larger cluster
    // with four boxes against two is not enough to win without a reading.
    for (int i = 0; i < 4; ++i) boxes.push_back(tagRECT{200 + 14 * i, 12, 206 + 14 * i, 22});
    CRecogInfo item = ItemWithBoxes(boxes, 2);
    item.locateInfo.imgLocate = Paper(300, 40);
    item.imgWork2 = Paper(300, 40);
    // The far boxes are 6 by 10, which is the ratio of 60 given here. Their shape therefore fits,
    // and the scripted distances decide the outcome.
    item.vecKernal = {ScriptedKernel(0, 60)};
    CLocateChar::RectClusters c;
    CLocateChar::ResultClusters r;
    CLocateChar::KernalClusters k;
    locator.ClusterChar(item, c, r, k, 1);
    ASSERT_EQ(c.size(), 2u);
    engine->answer = [](const tagRECT&) { return Reading{'A', 5, 'B', 95}; };  // about 94: kept
    // ProcessClusteredChar rewrites the item's boxes, so the confident case works on a copy and
    // leaves the original for the weak case.
    CRecogInfo confident = item;
    locator.ProcessClusteredChar(confident, c, r, k);
    EXPECT_EQ(confident.locateInfo.vecRect.size(), 4u);
    engine->answer = [](const tagRECT&) { return Reading{'A', 60, 'B', 40}; };  // weak: dropped
    // The clusters were handed to the first run by reference. Building them again keeps anything
    // that run did to them out of the second case.
    locator.ClusterChar(item, c, r, k, 1);
    locator.ProcessClusteredChar(item, c, r, k);
    EXPECT_EQ(item.locateInfo.vecRect.size(), 2u);
}

TEST(CharFilter, PaddingFollowsTheGapsAndNeverCrossesANeighbour) {
    CLocateChar locator;
    CRecogInfo item = ItemWithBoxes({{0, 5, 24, 25}, {27, 5, 39, 25}, {70, 5, 94, 25}, {97, 5, 121, 25}}, 4);
    CLocateInfo& info = item.locateInfo;
    info.imgLocate = Paper(200, 40);
    info.bWidth = info.bSpace = true;
    info.nMaxWidth = 30;
    info.nMinSpace = 1;
    // The padding changes the boxes in place, so the loop below needs the old edges to compute its
    // bounds.
    const std::vector<tagRECT> before = info.vecRect;
    locator.ProcessCharPos(info);
    // Box 1: a gap of 3 on its left, 31 on its right: the right edge takes the typical-width pad
    // (9), the left edge 2 but not beyond the previous box's right edge + nMinSpace.
    EXPECT_EQ(info.vecRect[1].left, 25);
    EXPECT_EQ(info.vecRect[1].right, 48);
    // A left edge may move to the previous box's old right edge plus nMinSpace. For box 3 the
    // bound is min(97, 94 + 1) = 95. The min with the box's own old edge covers boxes that already
    // stand closer together than nMinSpace, which must not be required to move right.
    for (size_t i = 1; i < info.vecRect.size(); ++i)
        EXPECT_GE(info.vecRect[i].left, std::min(before[i].left, before[i - 1].right + info.nMinSpace)) << i;
}

TEST(CharFilter, TwoLineZonesAndSpacingClusters) {
    CLocateChar locator;
    std::vector<tagRECT> boxes;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 5; ++i) boxes.push_back(tagRECT{10 + 16 * i, 5 + 40 * row, 22 + 16 * i, 30 + 40 * row});
    // The boxes are two rows of five, at heights 5..30 and 45..70, so ten boxes are exactly twice
    // the five allowed per line.
    CRecogInfo item = ItemWithBoxes(boxes, 5);
    item.locateInfo.nMaxElementNum = 5;
    EXPECT_TRUE(locator.ClusterMRZChar(item.locateInfo));
    // Seven boxes leave a full first row and two boxes of the second, which no longer makes two
    // complete lines.
    item.locateInfo.vecRect.resize(7);
    EXPECT_FALSE(locator.ClusterMRZChar(item.locateInfo));

    // Gaps 4, 4, 20, 4: box 0 has no gap before it and stays alone; the box after the wide gap
    // starts a cluster of its own; the rest share their gap.
    item = ItemWithBoxes({{0, 5, 10, 25}, {14, 5, 24, 25}, {28, 5, 38, 25}, {58, 5, 68, 25}, {72, 5, 82, 25}}, 1);
    CLocateChar::RectClusters c;
    CLocateChar::ResultClusters r;
    locator.ClusterSpace(item, c, r);
    ASSERT_EQ(c.size(), 3u);
    // The last box, at 72, joins the boxes at 14 and 28 because the gap before it is also 4. The
    // wide gap in between does not separate them, since clustering goes by the size of the gap and
    // not by adjacency.
    EXPECT_EQ(c[1].size(), 3u);
    EXPECT_EQ(c[2].size(), 1u);
    EXPECT_EQ(c[2][0].left, 58);
}

// ---- merging and splitting ----------------------------------------------------------------------

TEST(CharMerge, FarTooFewBoxesAreRejectedUnchanged) {
    CLocateChar locator;
    CRawImage image = Paper(300, 40, 1);
    std::vector<tagRECT> three = {{10, 5, 20, 25}, {30, 5, 40, 25}, {50, 5, 60, 25}};
    CRecogInfo item = ItemWithBoxes(three, 20);
    item.locateInfo.nMaxElementNum = 30;
    // Three boxes are far below the minimum of 20, so the call returns false before altering the
    // vector. Five boxes, a quarter of the minimum, are enough to go on and return true below.
    EXPECT_FALSE(locator.MergeAndSpliteChar(image, item));
    EXPECT_EQ(item.locateInfo.vecRect.size(), 3u);
    std::vector<tagRECT> five = three;
    five.push_back({70, 5, 80, 25});
    five.push_back({90, 5, 100, 25});
    item = ItemWithBoxes(five, 20);
    item.locateInfo.nMaxElementNum = 30;
    EXPECT_TRUE(locator.MergeAndSpliteChar(image, item));
}

TEST(CharMerge, OneCharacterFieldTakesAnySpacing) {
    CLocateChar locator;
    CRecogInfo item = ItemWithBoxes({{10, 5, 14, 25}, {40, 5, 44, 25}}, 1);
    item.locateInfo.nMaxElementNum = 1;
    item.locateInfo.nMaxWidth = 40;
    item.locateInfo.bWidth = true;
    // Each box is 4 wide and so too narrow alone, while the two joined span 10..44, which is 34
    // wide and within the limit of 40.
    item.locateInfo.nMinWidth = 6;
    locator.MergeConfirmChar(item.locateInfo);
    // The call writes these spacing limits into the item, replacing the fixture's 0 and 30. Code
    // that runs later on the same item sees the widened values.
    EXPECT_EQ(item.locateInfo.nMinSpace, -1);
    EXPECT_EQ(item.locateInfo.nMaxSpace, 1000);
    ASSERT_EQ(item.locateInfo.vecRect.size(), 1u);
    EXPECT_EQ(item.locateInfo.vecRect[0].right, 44);
}

TEST(CharMerge, DottedRuleIsWhitenedAndRemoved) {
    CLocateChar locator;
    std::vector<tagRECT> boxes;
    for (int i = 0; i < 4; ++i) boxes.push_back(tagRECT{10 + 20 * i, 5, 22 + 20 * i, 25});
    for (int i = 0; i < 6; ++i) boxes.push_back(tagRECT{10 + 14 * i, 32, 16 + 14 * i, 34});
    // Characters and dots were appended as two groups, so they are put into the order of
    // CompareCcInfo before the call. The stable sort keeps boxes that compare equal in the order
    // they were added.
    std::stable_sort(boxes.begin(), boxes.end(), CLocateChar::CompareCcInfo);
    CRecogInfo item = ItemWithBoxes(boxes, 4);
    item.imgWork2 = Paper(200, 40);
    item.imgWork3 = InkedPaper(200, 40, boxes, 1);
    locator.RemoveLineNoise(item);
    ASSERT_EQ(item.locateInfo.vecRect.size(), 4u);
    for (const tagRECT& b : item.locateInfo.vecRect) EXPECT_EQ(b.top, 5);
    // Column 12, row 33 lies in the first dot (10..16, 32..34). Dropping the box is not enough,
    // because ink left in the binary image could be found again as a component. The next check, at
    // row 10, shows that the character above keeps its ink.
    EXPECT_FALSE(Black(item.imgWork3, 12, 33));
    EXPECT_TRUE(Black(item.imgWork3, 12, 10));
}

TEST(CharMerge, WideBoxesAreRemovedOrSplitAtTheValley) {
    CLocateChar locator;
    // Two 10-pixel bars joined by a thin bridge: one box 30 wide for a 16-pixel character.
    CRawImage image = Paper(120, 40, 1);
    FillBlack(image, {10, 5, 20, 30});
    FillBlack(image, {20, 16, 22, 18});
    FillBlack(image, {22, 5, 32, 30});
    CRecogInfo item = ItemWithBoxes({{10, 5, 32, 30}, {60, 5, 119, 30}}, 1);
    item.locateInfo.imgLocate = image;
    item.locateInfo.nMaxWidth = 16;
    item.locateInfo.nMinWidth = 4;
    item.locateInfo.nMaxHeight = 30;
    locator.SplitAllWideChar(item.locateInfo);
    // 59 > max(32, 4 × 16 = 64)? no: 59 is split too; the bridge box splits near column 21.
    ASSERT_GE(item.locateInfo.vecRect.size(), 2u);
    // The bridge covers columns 20 and 21, where the ink is only two rows high. Bounds of 22 and
    // 20 accept a cut anywhere in it without fixing the exact column.
    EXPECT_LE(item.locateInfo.vecRect[0].right, 22);
    EXPECT_GE(item.locateInfo.vecRect[1].left, 20);
    item = ItemWithBoxes({{10, 5, 90, 30}}, 1);
    item.locateInfo.imgLocate = image;
    item.locateInfo.nMaxWidth = 16;  // limit max(32, 64) = 64 < 80: removed
    locator.SplitAllWideChar(item.locateInfo);
    EXPECT_TRUE(item.locateInfo.vecRect.empty());
}

TEST(CharMerge, TallSplitsStayOutOfTheEndEighthsAndMedianOnlyShrinks) {
    CLocateChar locator;
    CRawImage image = Paper(60, 80, 1);
    FillBlack(image, {10, 2, 30, 70});  // solid: every row spans the same, the last row wins
    std::vector<tagRECT> boxes = {{10, 2, 30, 70}};
    ASSERT_TRUE(locator.SplitCcH(image, boxes, 0));
    ASSERT_EQ(boxes.size(), 2u);
    // The offset is measured from the box's top at row 2. With a height of 68, it must be at least
    // 68 / 8 = 8 and less than 68 * 7 / 8 = 59, even though the solid bar offers no better row.
    const int cut = static_cast<int>(boxes[1].top - 2);
    EXPECT_GE(cut, 68 / 8);
    EXPECT_LT(cut, 68 * 7 / 8);

    CRecogInfo item = ItemWithBoxes({{0, 5, 10, 25}, {12, 1, 22, 30}, {24, 6, 34, 24}, {36, 5, 46, 25}}, 1);
    // Box 1 sticks out at rows 1..30. The median of its top and its neighbours' tops (5, 1, 6) is
    // 5, so it shrinks to 5. Box 2 starts at 6, and a median of 5 must not enlarge it.
    item.locateInfo.nSmooth = 1;
    const std::vector<tagRECT> before = item.locateInfo.vecRect;
    locator.FilterMedian(item.locateInfo);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_GE(item.locateInfo.vecRect[i].top, before[i].top);
        EXPECT_LE(item.locateInfo.vecRect[i].bottom, before[i].bottom);
    }
    EXPECT_EQ(item.locateInfo.vecRect[1].top, 5);
}

// ---- recognition-backed confirmation --------------------------------------------------------------

TEST(CharConfirm, ScoresFollowClassAndShape) {
    CLocateChar locator;
    _OCR_RESULT r{};
    // The box is 15 by 30, which matches the ratio of 50 used in all three cases, so the shape
    // part is a full 100 and the differences come from the character class.
    r.rcChar = {0, 0, 15, 30};  // ratio 50
    r.wCandidate[0] = '7';
    r.wCandidate[1] = 'T';
    r.wDistance[0] = 20;
    r.wDistance[1] = 80;
    CCharRatio digit;
    digit.charType = 2;
    digit.nWHRatio = 50;
    _OCR_RESULT a = r;
    // Nine parts come from the distance and one from the shape: (80 * 9 + 100) / 10 = 82. Each
    // call gets its own copy of the result because CalcConfidence may reorder the candidates.
    EXPECT_EQ(locator.CalcConfidence(a, digit), ((100 - 20) * 100 / 100 * 9 + 100) / 10);
    CCharRatio capital = digit;
    capital.charType = 3;
    _OCR_RESULT b = r;
    // The best candidate '7' is no capital, so the second one, 'T' at distance 80, is scored
    // instead: (20 * 9 + 100) / 10 = 28. It is also moved into first place.
    EXPECT_EQ(locator.CalcConfidence(b, capital), ((100 - 80) * 100 / 100 * 9 + 100) / 10);
    EXPECT_EQ(b.wCandidate[0], 'T');
    CCharRatio lower = digit;
    lower.charType = 4;
    _OCR_RESULT c = r;
    // Neither candidate is a lower-case letter, so a good shape earns nothing by itself.
    EXPECT_EQ(locator.CalcConfidence(c, lower), 0);

    std::vector<CCharRatio> one = {lower};
    int chosen = -1;
    const int lo = 0, hi = 1;
    locator.ConfirmCharRatio(c, one, lo, hi, chosen);
    // The single entry is chosen although it scored 0 just above, so a chosen index does not imply
    // a usable confidence.
    EXPECT_EQ(chosen, 0);
    std::vector<CCharRatio> two = {capital, digit};
    _OCR_RESULT d = r;
    const int hi2 = 2;
    locator.ConfirmCharRatio(d, two, lo, hi2, chosen);
    // The range is half-open, with 2 as its end for two entries. The digit entry wins with 82
    // against 28 for the capital.
    EXPECT_EQ(chosen, 1);
}

TEST(CharConfirm, APairAtSeventyBeatsTwoSinglesAtSixty) {
    CLocateChar locator;
    // Entry [i][j] is the confidence of reading boxes i to j as one character, so the diagonal
    // holds the single boxes.
    CLocateChar::Table conf = {{60, 70}, {70, 60}};
    std::vector<CLocateChar::CMatch> M(3);
    M[0] = {-1, -1};
    M[1] = {0, conf[0][0]};
    locator.CalcCharMaxMatch(1, 2, conf, M);
    EXPECT_EQ(M[2].nMatch, 0);
    // A group's confidence counts once per box it covers, so that joining is not penalised for
    // producing fewer characters. The pair gives -1 + 2 * 70 = 139 and beats two singles at 60 +
    // 60 = 120.
    EXPECT_EQ(M[2].nWeight, -1 + 2 * 70);
    conf = {{60, 55}, {55, 60}};
    locator.CalcCharMaxMatch(1, 2, conf, M);
    // The pair now gives -1 + 2 * 55 = 109, less than 120. nMatch is the index of the state the
    // last group starts from, so 1 means box 1 stands alone.
    EXPECT_EQ(M[2].nMatch, 1);
}

TEST(CharConfirm, ConfirmMergeResultJoinsFragmentsReadBetterTogether) {
    ScriptedEngineGuard engine;
    engine->answer = [](const tagRECT& r) {
        return r.right - r.left >= 20 ? Reading{'H', 10, 'N', 90} : Reading{'I', 45, 'l', 55};
    };
    CLocateChar locator;
    CRecogInfo item = ItemWithBoxes({{10, 10, 20, 40}, {22, 10, 32, 40}, {40, 10, 62, 40}}, 1);
    item.imgWork2 = Paper(100, 50);
    // The joined fragments span 10..32, 22 by 30, which is a ratio of 73. The third box has the
    // same shape, so it already fits alone.
    item.vecKernal = {ScriptedKernel(0, 73)};
    CRawImage none;
    CRecogInfo exact = item;
    // With three boxes and a minimum of three, a merge would leave too few, so the boxes are kept
    // even though they read better together.
    exact.locateInfo.nMinElementNum = 3;
    locator.ConfirmMergeResult(none, exact);
    EXPECT_EQ(exact.locateInfo.vecRect.size(), 3u);
    locator.ConfirmMergeResult(none, item);
    ASSERT_EQ(item.locateInfo.vecRect.size(), 2u);
    EXPECT_EQ(item.locateInfo.vecRect[0].left, 10);
    EXPECT_EQ(item.locateInfo.vecRect[0].right, 32);
    EXPECT_EQ(item.locateInfo.vecRect[1].left, 40);
}

TEST(CharConfirm, AConfidentSingleIsNeverMerged) {
    ScriptedEngineGuard engine;
    engine->answer = [](const tagRECT& r) {
        return r.right - r.left >= 20 ? Reading{'H', 30, 'N', 70} : Reading{'I', 2, 'l', 98};
    };
    CLocateChar locator;
    CRecogInfo item = ItemWithBoxes({{10, 10, 20, 40}, {22, 10, 32, 40}}, 1);
    item.imgWork2 = Paper(100, 50);
    // A ratio of 33 is the shape of one fragment, 10 by 30. The joined box, 22 by 30, fits worse
    // and also reads at distance 30 against 2.
    item.vecKernal = {ScriptedKernel(0, 33)};
    CRawImage none;
    locator.ConfirmMergeResult(none, item);
    EXPECT_EQ(item.locateInfo.vecRect.size(), 2u);
}

TEST(CharConfirm, GetCharKernalPicksTheBestKernelAndAnswersItsCodes) {
    ScriptedEngineGuard engine;
    engine->answer = [](const tagRECT&) { return Reading{'5', 10, 'S', 90}; };
    CLocateChar locator;
    CRecogInfo item = ItemWithBoxes({{10, 10, 25, 40}}, 1);
    item.imgWork2 = Paper(100, 50);
    // Both kernels get the same answer from the engine and differ only in character class. '5' at
    // distance 10 serves the digits, while the capitals must fall back on 'S' at distance 90, so
    // index 1 is expected.
    CKernalInfo letters = ScriptedKernel(3, 50), digits = ScriptedKernel(2, 50);
    item.vecKernal = {letters, digits};
    KERNALINDEX k{-1, -1, -1, -1};
    _OCR_RESULT out{};
    EXPECT_EQ(locator.GetCharKernal(item, 0, k, out), 0);
    EXPECT_EQ(k.nKernal, 1);
    EXPECT_EQ(out.wCandidate[0], '5');
    // The item has one box, so index 1 is out of range and answers 2. Having no kernels answers 1,
    // and 0 means success.
    EXPECT_EQ(locator.GetCharKernal(item, 1, k, out), 2);
    CRecogInfo bare = item;
    bare.vecKernal.clear();
    EXPECT_EQ(locator.GetCharKernal(bare, 0, k, out), 1);
}

TEST(CharConfirm, AnIdeographGroupTooNarrowForTheLineLosesHalfItsScore) {
    CLocateChar locator;
    CRecogInfo item = ItemWithBoxes({{0, 0, 10, 30}, {12, 0, 22, 30}, {30, 0, 60, 30}, {62, 0, 92, 30}}, 1);
    CLocateChar::Table conf = {{60, 40, 0, 0}, {40, 60, 0, 0}, {0, 0, 90, 0}, {0, 0, 0, 90}};
    CLocateChar::ResultTable res(4, std::vector<_OCR_RESULT>(4));
    for (int i = 0; i < 4; ++i) {
        res[i][i].rcChar = item.locateInfo.vecRect[static_cast<size_t>(i)];
        // Codes from 0x4E00 are CJK ideographs, which are roughly square. This makes the narrow
        // boxes suspicious next to the 30-wide ones.
        res[i][i].wCandidate[0] = static_cast<uint16_t>(0x4E00 + i);
    }
    std::vector<CLocateChar::CMatch> M(5);
    M[0] = {-1, -1};
    M[1] = {0, conf[0][0]};
    locator.CalcCharMaxMatch(1, 4, conf, M);
    ASSERT_EQ(M[2].nMatch, 1);  // singles: 60 + 60 beat the pair at 40
    // The confirmation works on the grouping already stored in M, so CalcCharMaxMatch has to run
    // first. It lowers conf in place: boxes 0 and 1 together span 22 of the 30 columns expected,
    // and box 1 falls from 60 to 30.
    locator.ConFirmMaxMatch(item, conf, res, M);
    // Box 1 is far narrower than the line's ideographs and boxes 0 and 1 together would fit.
    EXPECT_EQ(conf[1][1], 30);
    EXPECT_EQ(conf[2][2], 90);
}

// ---- slant --------------------------------------------------------------------------------------

TEST(CharSlant, ASlopeOfThreeHundredthsWidensTheRectangle) {
    CLocateChar locator;
    CRawImage source = Paper(500, 120);
    // Characters 30 tall along top = 8 - slope × x inside a 50-row rectangle at row 40: a rising
    // line leaves the rectangle at the top and its last boxes are cut there.
    auto make = [&](double slope, int count) {
        std::vector<tagRECT> boxes;
        for (int i = 0; i < count; ++i) {
            const int64_t x = 10 + 28 * i, y = 8 - static_cast<int64_t>(slope * x);
            // Only the top is clamped to the rectangle. At slope 0.03 the last box has x = 402 and
            // y = 8 - 12 = -4, so it is cut to rows 0..26, while its bottom edge still follows the
            // true slope.
            boxes.push_back(tagRECT{x, std::max<int64_t>(y, 0), x + 20, y + 30});
        }
        CRecogInfo item = ItemWithBoxes(boxes, 1);
        item.locateInfo.bAngleCorrection = true;
        item.locateInfo.rcLocate = item.rcItem = tagRECT{20, 40, 480, 90};
        item.locateInfo.vecCLocateMethod.resize(1);
        return item;
    };
    CRecogInfo rising = make(0.03, 15);
    EXPECT_TRUE(locator.processSmallAngle(source, rising, 0));
    // The line rises out at the top, so just that edge moves. The bottom stays at 90, and rcLocate
    // must follow rcItem or the next search would use the old rectangle.
    EXPECT_LT(rising.rcItem.top, 40);
    EXPECT_EQ(rising.rcItem.bottom, 90);
    EXPECT_EQ(rising.locateInfo.rcLocate.top, rising.rcItem.top);
    CRecogInfo level = make(0.0, 15);
    EXPECT_FALSE(locator.processSmallAngle(source, level, 0));
    EXPECT_EQ(level.rcItem.top, 40);
    // Four boxes end at x = 94, where the same slope has lifted the line by only 2 rows, and no
    // correction is made.
    CRecogInfo four = make(0.03, 4);
    EXPECT_FALSE(locator.processSmallAngle(source, four, 0));
}

// ---- the locating loop --------------------------------------------------------------------------

TEST(CharLocate, FailuresAndCountRules) {
    CLocateChar locator;
    CRawImage source = Paper(300, 60);
    for (int i = 0; i < 6; ++i) DrawRing(source, {20 + 30 * i, 15, 36 + 30 * i, 45});
    // LocateChar receives only the item, so the page image must be set on the locator beforehand.
    locator.SetFullImage(source);
    CRecogInfo item = LocateItem(tagRECT{10, 5, 250, 55});
    item.locateInfo.rcLocate = tagRECT{10, 5, 10, 55};
    EXPECT_EQ(locator.LocateChar(item, false, false), 3);
    item = LocateItem(tagRECT{10, 5, 250, 55});
    item.locateInfo.vecCLocateMethod.clear();
    // Old results are planted here to show that a failed run clears them, so text from an earlier
    // attempt cannot be taken for this one.
    item.vecResult = flowtest::Results(L"AB");
    EXPECT_EQ(locator.LocateChar(item, false, false), 3);
    EXPECT_TRUE(item.vecResult.empty());

    item = LocateItem(tagRECT{10, 5, 250, 55});
    EXPECT_EQ(locator.LocateChar(item, false, false), 0);
    EXPECT_EQ(item.locateInfo.vecRect.size(), 6u);
    item = LocateItem(tagRECT{10, 5, 250, 55});
    // A maximum of -1 does not turn the six characters found into too many.
    item.locateInfo.nMaxElementNum = -1;
    EXPECT_EQ(locator.LocateChar(item, false, false), 0);
    item = LocateItem(tagRECT{10, 5, 250, 55});
    // Six lies between the limits 5 and 7 and would pass as an ordinary range. With nNumType 1 it
    // is refused.
    item.locateInfo.nNumType = 1;
    item.locateInfo.nMinElementNum = 5;
    item.locateInfo.nMaxElementNum = 7;
    EXPECT_EQ(locator.LocateChar(item, false, false), 3);
    for (bool eraseStart : {true, false}) {
        item = LocateItem(tagRECT{10, 5, 250, 55});
        item.locateInfo.nMaxElementNum = 4;
        item.locateInfo.nMinElementNum = 2;
        item.locateInfo.bEraseStart = eraseStart;
        EXPECT_EQ(locator.LocateChar(item, false, false), 0);
        ASSERT_EQ(item.locateInfo.vecRect.size(), 4u);
        // Two of the six characters must go. The first ring starts at column 20 of the page and
        // the third at 80, so a left edge below 40 tells whether the extra ones were taken from
        // the end or from the start.
        EXPECT_EQ(item.locateInfo.vecRect[0].left < 40, !eraseStart);
    }
}

TEST(CharLocate, CharactersOnARuledLineAreCutAboveItAndExtendedDown) {
    CLocateChar locator;
    CRawImage source = Paper(300, 60);
    for (int i = 0; i < 6; ++i) DrawRing(source, {20 + 30 * i, 10, 36 + 30 * i, 43});
    FillGrey(source, {10, 42, 240, 46}, 0);
    locator.SetFullImage(source);
    CRecogInfo item = LocateItem(tagRECT{5, 5, 250, 55});
    item.locateInfo.nMaxHeight = 40;
    // The rule overlaps the rings' last row and joins them into a component about 230 wide, far
    // over the limit of 40.
    EXPECT_EQ(locator.LocateChar(item, false, false), 3);  // one component with the line
    item = LocateItem(tagRECT{5, 5, 250, 55});
    item.locateInfo.nMaxHeight = 40;
    item.bDetectLine = true;
    ASSERT_EQ(locator.LocateChar(item, false, false), 0);
    ASSERT_EQ(item.locateInfo.vecRect.size(), 6u);
    tagRECT line;
    ASSERT_TRUE(locator.DetectLinePos(source, tagRECT{5, 5, 250, 55}, line, 6));
    // The search stops above the line's last rows; every box then reaches 4 rows further down.
    for (const tagRECT& b : item.locateInfo.vecRect) EXPECT_GE(b.bottom, line.bottom - line.top - 1 + 4 - 2);
}

TEST(CharLocate, TheBinaryLineGoesThroughTheLineEraserWhenAsked) {
    // Six rings standing on a rule: one component until the rule is erased.
    CRawImage source = Paper(300, 60);
    for (int i = 0; i < 6; ++i) DrawRing(source, {20 + 30 * i, 10, 36 + 30 * i, 40});
    FillGrey(source, {10, 38, 240, 41}, 0);  // through the rings' bottoms, wider than any character
    for (const bool erase : {false, true}) {
        CLocateChar locator;
        locator.SetFullImage(source);
        CRecogInfo item = LocateItem(tagRECT{5, 5, 250, 55});
        item.locateInfo.bInpaintLine = erase ? 1 : 0;
        // The return value is ignored because the pass without erasing is expected to fail. The
        // number of boxes is what separates the two passes.
        locator.LocateChar(item, false, false);
        EXPECT_EQ(item.locateInfo.vecRect.size() == 6u, erase) << erase;
    }
    CLocateChar locator;
    CRawImage grey = Paper(10, 10), binary = Paper(12, 10, 1);
    // The grey image is 10 wide and the binary one 12. Pixels are compared by position, so unequal
    // sizes are refused.
    EXPECT_FALSE(locator.EraseLineInBinImage(grey, binary, 1, true));  // sizes differ
}

TEST(CharLocate, TheDefaultLineEraserRemovesARuleUnderTheCharacters) {
    CRawImage grey = Paper(300, 60);
    for (int i = 0; i < 6; ++i) DrawRing(grey, {20 + 30 * i, 10, 36 + 30 * i, 40});
    FillGrey(grey, {10, 48, 290, 51}, 0);  // a rule below the text, the width of the line
    CRawImage binary;
    grey.GrayToBinary(&binary, 7);
    auto black = [](const CRawImage& b, int x, int y) { return (b.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0; };
    // The rule must be black before the erasing, or its absence afterwards would prove nothing.
    ASSERT_TRUE(black(binary, 150, 49));
    CLocateChar locator;
    EXPECT_TRUE(locator.EraseLineInBinImage(grey, binary, 1, true));
    EXPECT_FALSE(black(binary, 150, 49));  // the rule between the rings is gone
    // Column 20 is in the 3-pixel left stroke of the first ring, a thin vertical line that must
    // survive the removal of a horizontal one.
    EXPECT_TRUE(black(binary, 20, 25));    // the rings stay
}

TEST(CharLocate, ProjectionDropsShortRunsAndTheLastColumn) {
    CLocateChar locator;
    CRawImage image = Paper(60, 20, 1);
    FillBlack(image, {5, 2, 15, 18});
    FillBlack(image, {20, 2, 22, 18});  // two columns: dropped
    FillBlack(image, {50, 2, 60, 18});  // runs into the last column
    CLocateInfo info;
    info.nMinElementNum = 1;
    EXPECT_EQ(locator.LocateCharByProject(info, image, tagRECT{0, 0, 60, 20}), 0);
    ASSERT_EQ(info.vecRect.size(), 2u);
    EXPECT_EQ(info.vecRect[0].left, 5);
    EXPECT_EQ(info.vecRect[0].right, 15);
    // Right edges are exclusive, as the 15 of the first run shows. The last run reaches the image
    // edge at 60 but is closed at 59, losing its final column.
    EXPECT_EQ(info.vecRect[1].right, 59);
}

TEST(CharLocate, ARulingLineShortensTheSearch) {
    CLocateChar locator;
    // Handwriting-like characters standing on a ruled line form one wide component with it.
    CRawImage source = Paper(300, 60);
    for (int i = 0; i < 6; ++i) DrawRing(source, {20 + 30 * i, 10, 36 + 30 * i, 43});
    FillGrey(source, {10, 42, 240, 46}, 0);
    tagRECT line;
    EXPECT_TRUE(locator.DetectLinePos(source, tagRECT{5, 5, 250, 55}, line, 6));
    // The rule covers rows 42..45. The new bottom must fall above its end, yet stay below row 30
    // so that most of each character's height is still searched.
    EXPECT_LT(line.bottom, 46);
    EXPECT_GT(line.bottom, 30);
    CRawImage plain = Paper(300, 60);
    for (int i = 0; i < 6; ++i) DrawRing(plain, {20 + 30 * i, 10, 36 + 30 * i, 38});
    EXPECT_FALSE(locator.DetectLinePos(plain, tagRECT{5, 5, 250, 55}, line, 6));
    // Without a rule the call returns false but still fills in the rectangle, with the bottom of
    // the given area, so a caller can use it in both cases.
    EXPECT_EQ(line.bottom, 55);
}

}  // namespace
