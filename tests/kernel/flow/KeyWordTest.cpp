// Anchors positioned from rectangles and keywords, and keywords found in a line's text.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "kernel/flow/KeyWordProcess.h"

namespace {

using flowtest::Results;
using namespace libRURuzuKernal;

// Checks how anchors get their positions, either from a rectangle directly or from the rectangle
// of a keyword found in a line's character records. Rules refer to anchors by index, and the
// keyword code hands its match rectangles to the rules attached to the keyword or line. Anchors
// keep their state between calls, so within a test the order of the statements matters: an anchor
// placed early is treated differently later.
std::vector<CAnchor> Anchors(int n) {
    std::vector<CAnchor> anchors(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) anchors[i].nIndex = i;
    return anchors;
}

// The side code picks a coordinate of the rectangle, to which the distance is added: 1 left, 2
// right, 3 top, 4 bottom, 5 the vertical middle and 6 the horizontal middle.
CLocateAnchor Rule(int index, int side, int distance = 0) {
    CLocateAnchor rule;
    rule.nAnchorIndex = index;
    rule.anchorType = side;
    rule.nDisToAnchor = distance;
    return rule;
}

// Confirm type 1 matches by text alone. Tests that need another type overwrite it afterwards, and
// a keyword without rules can match but positions nothing.
CKeyWord TextKeyword(const wchar_t* content, std::vector<CLocateAnchor> rules = {}) {
    CKeyWord k;
    k.nConfirmType = 1;
    k.content = content;
    k.vecCLocateAnchor = std::move(rules);
    return k;
}

TEST(LocateAnchors, SideCodesRangesAndPositionedAnchors) {
    CLocateAnchorProcess locate;
    const tagRECT rect{100, 50, 300, 90};
    std::vector<CAnchor> anchors = Anchors(3);
    // Codes 1, 9, 2: the first is applied, the answer is 2 and the third is never looked at.
    EXPECT_EQ(locate.LocateAnchors({Rule(0, 1, 5), Rule(1, 9), Rule(2, 2)}, rect, anchors), 2);
    EXPECT_TRUE(anchors[0].bEnable);
    EXPECT_EQ(anchors[0].anchorPos, 105);
    EXPECT_FALSE(anchors[2].bEnable);
    // A positioned anchor is never moved; out-of-range positions and indices are not used.
    EXPECT_EQ(locate.LocateAnchors({Rule(0, 2)}, rect, anchors), 0);
    EXPECT_EQ(anchors[0].anchorPos, 105);
    // Code 4 gives the bottom edge, 90, which is above 60, and indices 7 and -1 lie outside the
    // three anchors. No rule is usable, hence the answer 3.
    anchors[1].nMaxPos = 60;
    EXPECT_EQ(locate.LocateAnchors({Rule(1, 4), Rule(7, 3), Rule(-1, 3)}, rect, anchors), 3);
    EXPECT_FALSE(anchors[1].bEnable);
    EXPECT_EQ(locate.LocateAnchors({Rule(1, 5)}, rect, anchors), 3);  // 70 is above nMaxPos
    // With -1 there is no upper limit, so the middle (50 + 90) / 2 = 70 is now accepted.
    anchors[1].nMaxPos = -1;
    EXPECT_EQ(locate.LocateAnchors({Rule(1, 5), Rule(2, 6)}, rect, anchors), 0);
    EXPECT_EQ(anchors[1].anchorPos, 70);
    EXPECT_EQ(anchors[2].anchorPos, 200);
    EXPECT_EQ(anchors[2].anchorType, 6);
    EXPECT_EQ(locate.LocateAnchors({}, rect, anchors), 3);
}

TEST(LocateAnchors, RelocateMovesOnlyKeywordPositionedAnchors) {
    CLocateAnchorProcess locate;
    std::vector<CAnchor> anchors = Anchors(2);
    EXPECT_EQ(locate.LocateAnchors({Rule(0, 1)}, {10, 0, 20, 5}, anchors), 0);  // by a rectangle
    // The arguments 4 and -1 are the start of the new match and that of the previous one, -1
    // meaning none. Anchor 0 was placed by a rectangle and stays at 10, while anchor 1 is still
    // free and takes 40.
    EXPECT_EQ(locate.RelocateAnchors({Rule(0, 1), Rule(1, 1)}, 4, -1, {40, 0, 50, 5}, anchors), 0);
    EXPECT_EQ(anchors[0].anchorPos, 10);
    EXPECT_EQ(anchors[1].anchorPos, 40);
    EXPECT_EQ(anchors[1].m_nRelocateStart, 4);
    EXPECT_EQ(locate.RelocateAnchors({Rule(1, 1)}, 6, 4, {70, 0, 80, 5}, anchors), 0);
    EXPECT_EQ(anchors[1].anchorPos, 70);
    EXPECT_EQ(anchors[1].m_nRelocateStart, 6);
    anchors[1].nMaxPos = 75;
    // A refused move still answers 0, so a caller can't tell from the answer that the anchor
    // stayed at 70.
    EXPECT_EQ(locate.RelocateAnchors({Rule(1, 1)}, 8, 6, {90, 0, 95, 5}, anchors), 0);  // outside its range
    EXPECT_EQ(anchors[1].anchorPos, 70);
}

TEST(KeyWords, TextRunsAreUnbroken) {
    CKeyWordProcess keywords;
    int start = 0, end = 0;
    // "AB" in A, A, B: the second A breaks the run and the B alone is half of the keyword.
    EXPECT_EQ(keywords.FindKeyWordContent(Results(L"AAB"), TextKeyword(L"AB"), 0, start, end), 1);
    // A failed search sets the start to -1, overwriting whatever the variable held before.
    EXPECT_EQ(start, -1);
    EXPECT_EQ(keywords.FindKeyWordContent(Results(L"xABy"), TextKeyword(L"AB"), 0, start, end), 0);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
    // Any later character of the keyword matches, and the second candidate counts too.
    std::vector<_OCR_RESULT> second = Results(L"A?");
    second[1].wCandidate[1] = L'B';
    EXPECT_EQ(keywords.FindKeyWordContent(second, TextKeyword(L"AB"), 0, start, end), 0);
    // Order counts: A stands last here, so no B follows it.
    EXPECT_EQ(keywords.FindKeyWordContent(Results(L"BA"), TextKeyword(L"AB"), 0, start, end), 1);
    // A keyword longer than twenty characters is matched in full.
    const std::wstring longText = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_EQ(keywords.FindKeyWordContent(Results(L"--" + longText), TextKeyword(longText.c_str()), 0, start, end), 0);
    // The end index is inclusive: two dashes and 26 letters put the last letter at 2 + 26 - 1 =
    // 27.
    EXPECT_EQ(end, 27);
}

TEST(KeyWords, GapSizeAndSizedTextKeywords) {
    CKeyWordProcess keywords;
    CLine line;
    line.recogInfo.vecResult = Results(L"AB");
    std::vector<_OCR_RESULT>& r = line.recogInfo.vecResult;
    // Copied before the push_back, because growing the vector may move its elements and invalidate
    // a reference to r[1].
    _OCR_RESULT wide = r[1];
    wide.rcChar = {60, 5, 80, 17};
    r.push_back(wide);  // gaps 2 and 32; widths 8, 8, 20
    CKeyWord gap;
    gap.nConfirmType = 0;
    line.vecLineKeyWord = {gap};
    int start = 0, end = 0;
    EXPECT_EQ(keywords.FindKeyWord(line, 0, start, end), 0);  // bounds 0: the first gap
    // A gap match reports the character after the gap, so the gap between records 0 and 1 gives 1.
    EXPECT_EQ(start, 1);
    line.vecLineKeyWord[0].nMinWidth = 10;
    EXPECT_EQ(keywords.FindKeyWord(line, 0, start, end), 0);
    EXPECT_EQ(start, 2);
    CKeyWord size;
    size.nConfirmType = 2;
    size.nMinWidth = 15;
    line.vecLineKeyWord = {size};
    EXPECT_EQ(keywords.FindKeyWord(line, 0, start, end), 0);
    EXPECT_EQ(start, 2);
    CKeyWord sized = TextKeyword(L"B");
    sized.nConfirmType = 3;
    sized.nMinWidth = 15;
    // Both records 1 and 2 now read B, but only the second, 20 pixels wide, meets the minimum of
    // 15.
    line.recogInfo.vecResult[2].wCandidate[0] = L'B';
    line.vecLineKeyWord = {sized};
    EXPECT_EQ(keywords.FindKeyWord(line, 0, start, end), 0);  // the narrow B is passed over
    EXPECT_EQ(start, 2);
    // 5 lies beyond both the single keyword and the three records: the call answers 1 and resets
    // the start.
    EXPECT_EQ(keywords.FindKeyWord(line, 5, start, end), 1);
    EXPECT_EQ(start, -1);
    line.vecLineKeyWord[0].nConfirmType = 7;
    EXPECT_EQ(keywords.FindKeyWord(line, 0, start, end), 1);
}

TEST(KeyWords, ConfirmKeyWordInfoPositionsAnchorsFromTheMatch) {
    CKeyWordProcess keywords;
    CLine line;
    line.recogInfo.vecResult = Results(L"NAME");  // boxes 10..18, 20..28, ...
    // The rule for anchor 9 has no anchor to act on. It is skipped without turning the answer into
    // a failure.
    line.vecLineKeyWord = {TextKeyword(L"AM", {Rule(0, 2, 5), Rule(9, 1)})};
    std::vector<CAnchor> anchors = Anchors(1);
    std::vector<int> starts, indices;
    std::vector<tagRECT> rects;
    EXPECT_EQ(keywords.GetMatchNum(line, starts, indices, rects), 1);
    EXPECT_EQ(rects[0].left, 20);
    EXPECT_EQ(rects[0].right, 38);
    EXPECT_EQ(keywords.ConfirmKeyWordInfo(line, anchors), 0);
    EXPECT_TRUE(anchors[0].bEnable);
    // The match covers A and M, so its rectangle runs from 20 to 38; the right edge plus the
    // distance 5 gives 43.
    EXPECT_EQ(anchors[0].anchorPos, 43);
    EXPECT_EQ(line.vecLineKeyWord[0].m_nMatchStart, 1);
}

TEST(KeyWords, ActiveAnchorFollowsTheLineWhoseKeywordsTheTextShows) {
    CKeyWordProcess keywords;
    CRegion region;
    region.nRegionType = 2;
    region.vecLine.resize(2);
    region.vecLine[0].nIndex = 0;
    region.vecLine[0].vecLineKeyWord = {TextKeyword(L"XY", {Rule(0, 1)})};
    region.vecLine[1].nIndex = 1;
    region.vecLine[1].vecLineKeyWord = {TextKeyword(L"NA", {Rule(1, 1)}), TextKeyword(L"ME", {Rule(4, 1)})};
    region.vecLine[1].vecCLocateAnchor = {Rule(2, 3, 1), Rule(3, 1)};
    region.vecLine[0].recogInfo.vecResult = Results(L"NAME", 10, 40);
    std::vector<CAnchor> anchors = Anchors(5);
    anchors[2].bEnable = true;  // ActiveLineAnchor overwrites positioned anchors
    anchors[2].anchorPos = 999;
    EXPECT_TRUE(keywords.ActiveAnchor(region, 0, anchors));
    EXPECT_FALSE(anchors[0].bEnable);
    EXPECT_TRUE(anchors[1].bEnable);
    EXPECT_EQ(anchors[1].anchorPos, 10);
    EXPECT_EQ(anchors[1].m_nRelocateStart, 0);
    // M is the third box, at 10 + 2 * 10 = 30.
    EXPECT_EQ(anchors[4].anchorPos, 30);
    EXPECT_EQ(anchors[4].m_nRelocateStart, 2);
    EXPECT_EQ(anchors[2].anchorPos, 41);   // mean top 40, plus 1
    EXPECT_FALSE(anchors[3].bEnable);      // a horizontal rule takes nothing from a keyword band
    EXPECT_EQ(region.vecLine[0].recogInfo.vecResult.size(), 4u);
    EXPECT_TRUE(region.vecLine[1].recogInfo.vecResult.empty());  // its own results are restored

    region.vecLine[0].recogInfo.vecResult = Results(L"QQQ");
    EXPECT_FALSE(keywords.ActiveAnchor(region, 0, anchors));
    EXPECT_FALSE(keywords.ActiveAnchor(region, 2, anchors));  // no such line: refused, not thrown
    EXPECT_FALSE(keywords.ActiveAnchor(region, -1, anchors));
    EXPECT_EQ(keywords.ActiveLineAnchor(region, 1, {}, anchors), 1);
    EXPECT_EQ(keywords.ActiveLineAnchor(region, 4, {tagRECT{}}, anchors), 1);
}

TEST(KeyWords, ConvertScalesBoundsAndRules) {
    CKeyWord k = TextKeyword(L"A", {Rule(0, 3, 100), Rule(0, 1, 100), Rule(0, 8, 100)});
    k.nMinWidth = 100;
    k.nMaxHeight = 200;
    // Horizontal values scale by the width and vertical ones by the height, in ten-thousandths:
    // 100 * 1000 / 10000 = 10, but 200 * 500 / 10000 = 10. The rule distance follows its side
    // code, so code 3 gives 5 and code 1 gives 10, while the unknown code 8 leaves 100 untouched.
    CKeyWordProcess::Convert(k, 1000, 500);
    EXPECT_EQ(k.nMinWidth, 10);
    EXPECT_EQ(k.nMaxHeight, 10);
    EXPECT_EQ(k.vecCLocateAnchor[0].nDisToAnchor, 5);
    EXPECT_EQ(k.vecCLocateAnchor[1].nDisToAnchor, 10);
    EXPECT_EQ(k.vecCLocateAnchor[2].nDisToAnchor, 100);
}

}  // namespace
