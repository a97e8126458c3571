// Recognition units: placing a unit in its line, taking over the line's characters, merging a
// whole-line reading, and the insertion rules applied last.
#include <gtest/gtest.h>

#include "DeepLineReader.h"
#include "FlowFixture.h"
#include "TestSupport.h"
#include "kernel/flow/RecogUnitProcess.h"

namespace {

using flowtest::Results;
using flowtest::Text;
using namespace libRURuzuKernal;

// A line of ten characters 8 wide at pitch 10 from x = 10 (gaps of 2), line box 5..395 × 5..17.
CLine TenCharacters() {
    CLine line;
    line.rcLine = {5, 5, 395, 17};
    line.recogInfo.vecResult = Results(L"0123456789");
    for (const _OCR_RESULT& r : line.recogInfo.vecResult) line.recogInfo.locateInfo.vecRect.push_back(r.rcChar);
    line.recogInfo.vecKernalIndex.assign(10, KERNALINDEX{1, 0, -1, -1});
    line.recogInfo.nKernelType = 0;
    return line;
}

CRecogUnit Unit(bool locate, bool recog) {
    CRecogUnit unit;
    unit.nIndex = 1;
    unit.bLocate = locate ? 1 : 0;
    unit.bRecog = recog;
    return unit;
}

struct UnitFixture : ::testing::Test {
    CRecogUnitProcess process;
    std::vector<CAnchor> anchors;
};

TEST_F(UnitFixture, CharacterIndicesCountFromEitherEnd) {
    CLine line = TenCharacters();
    CRecogUnit unit = Unit(true, false);
    unit.locateRecogUnit.bStart = false;  // counted from the end: 2 -> character 7
    unit.locateRecogUnit.nStartIndexInChar = 2;
    unit.locateRecogUnit.bEnd = true;     // counted from the end: 2 -> character 7
    unit.locateRecogUnit.nEndIndexInChar = 2;
    tagRECT rect;
    ASSERT_EQ(process.ConfirmPos(line, unit, anchors, rect), 0);
    EXPECT_EQ(rect.left, 80);                  // left of character 7
    EXPECT_EQ(rect.right, (90 + 88) / 2);      // the middle of the gap after character 7
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.bottom, 17);
    ASSERT_EQ(process.Process(line, unit, anchors, -1, L""), 0);
    EXPECT_EQ(Text(unit.recogInfo.vecResult), L"7");  // only the characters inside the unit

    unit.locateRecogUnit.bStart = true;
    unit.locateRecogUnit.nStartIndexInChar = 0;  // the first character: the line's left
    unit.locateRecogUnit.bEnd = false;
    unit.locateRecogUnit.nEndIndexInChar = 9;   // the last: the line's right
    ASSERT_EQ(process.ConfirmPos(line, unit, anchors, rect), 0);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.right, 395);
}

TEST_F(UnitFixture, AnchorsPlaceTheUnitAndBadIndicesAreSkipped) {
    CLine line = TenCharacters();
    anchors.resize(2);
    anchors[0].nIndex = 0;
    anchors[0].bEnable = true;
    anchors[0].anchorPos = 40;
    anchors[1].nIndex = 1;
    anchors[1].anchorType = 0;  // unpositioned: a default
    CRecogUnit unit = Unit(true, false);
    CAnchorLocateInfo left, right, bad;
    left.nAnchorIndex = 0;
    left.anchorType = 1;
    left.nDisToAnchor = 0;
    right.nAnchorIndex = 1;
    right.anchorType = 2;
    right.nDisToAnchor = 69;
    bad.nAnchorIndex = 5;  // no such anchor
    bad.anchorType = 1;
    unit.locateRecogUnit.vecAnchorLocateInfo = {bad, left, right};
    tagRECT rect;
    ASSERT_EQ(process.ConfirmPos(line, unit, anchors, rect), 0);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.right, 69);
    process.Process(line, unit, anchors, -1, L"");
    EXPECT_EQ(Text(unit.recogInfo.vecResult), L"345");

    // A right side left of the line's start leaves no place.
    unit.locateRecogUnit.vecAnchorLocateInfo = {right};
    right.nDisToAnchor = 2;
    unit.locateRecogUnit.vecAnchorLocateInfo = {left, right};
    anchors[0].anchorPos = 300;
    EXPECT_EQ(process.ConfirmPos(line, unit, anchors, rect), 1);
    EXPECT_EQ(process.Process(line, unit, anchors, -1, L""), 1);
}

TEST_F(UnitFixture, TheLineTextIsTakenOverAndInsertionRulesApplied) {
    CLine line = TenCharacters();
    CRecogUnit unit = Unit(false, false);
    CInsertChar rule;
    rule.nInsertType = 2;
    rule.nCharPos = 4;
    rule.strInsert = L"-";
    unit.vecCInsertChar = {rule};
    EXPECT_EQ(process.Process(line, unit, anchors, -1, L""), 0);
    EXPECT_EQ(Text(unit.recogInfo.vecRawResult), L"0123456789");
    EXPECT_EQ(Text(unit.recogInfo.vecResult), L"0123-456789");
    EXPECT_EQ(unit.rcUnit.right, 395);
}

TEST_F(UnitFixture, AWholeLineReadingMergesOnlyWhenTheCountsAgree) {
    for (const std::wstring& whole : {std::wstring(L"ABCDEFGHIJ"), std::wstring(L"ABCDEFGH")}) {
        CLine line = TenCharacters();
        CRegionRecogInfo reading;
        reading.m_bDone = true;
        reading.nKernelType = 1;
        reading.vecResult = Results(whole, 100, 50);
        reading.vecKernalIndex.assign(whole.size(), KERNALINDEX{5, 0, -1, -1});
        line.vecRegionRecogInfo = {reading};
        line.recogInfo.bMatchRegExp = true;  // the unit takes a copy of its line's item
        CRecogUnit unit = Unit(false, false);
        process.Process(line, unit, anchors, -1, L"");
        if (whole.size() == 10) {
            EXPECT_EQ(Text(unit.recogInfo.vecResult), whole);
            EXPECT_EQ(unit.recogInfo.vecResult[0].rcChar.left, 10);  // the unit keeps its rectangles
            EXPECT_FALSE(unit.recogInfo.bMatchRegExp);
            EXPECT_EQ(unit.recogInfo.nKernelType, 1);
            ASSERT_EQ(unit.recogInfo.vecKernal.size(), 1u);
            EXPECT_EQ(unit.recogInfo.vecKernal[0].kernalMainType, 5);
        } else {
            EXPECT_EQ(Text(unit.recogInfo.vecResult), L"0123456789");  // 8 over 10: not merged
            EXPECT_TRUE(unit.recogInfo.bMatchRegExp);
        }
    }
    // A unit without characters takes the reading with its rectangles.
    CLine empty;
    empty.rcLine = {0, 0, 100, 20};
    CRegionRecogInfo reading;
    reading.m_bDone = true;
    reading.vecResult = Results(L"XY", 30, 2);
    empty.vecRegionRecogInfo = {reading};
    CRecogUnit unit = Unit(false, false);
    process.Process(empty, unit, anchors, -1, L"");
    EXPECT_EQ(Text(unit.recogInfo.vecResult), L"XY");
    EXPECT_EQ(unit.recogInfo.vecResult[1].rcChar.left, 40);
}

TEST_F(UnitFixture, AUnitReadByItselfUsesItsOwnItems) {
    testsupport::DeepLineReader reader(testsupport::TempDir() + "/");
    reader.Script(L"42");
    CRawImage card;
    card.Init(400, 30, 8, 300);
    process.SetFullImage(card);
    CLine line = TenCharacters();
    CRegionRecogInfo item;
    item.nKernelType = 1;
    item.nMaxElementNum = -1;
    item.vecRegionKernal = {testsupport::DeepLineReader::Kernel()};
    item.vecRegionKernal[0].nMainID = 7;

    // No attribute for main identifier 7: the unit reads with 4144959, which the deep-learning
    // recogniser does not serve, so nothing is read.
    CRecogUnit unread = Unit(false, true);
    unread.vecRegionRecogInfo = {item};
    process.Process(line, unread, anchors, -1, L"");
    EXPECT_TRUE(unread.recogInfo.vecResult.empty());
    EXPECT_EQ(reader.Lines(), 0);

    // Attribute 2: the unit's own cut of the line (the grey cut handed on in colour, the image
    // the model reads) is read.
    process.SetDLRecogAttribute({{7, 2}}, 0);
    CRecogUnit unit = Unit(false, true);
    unit.vecRegionRecogInfo = {item};
    EXPECT_EQ(process.Process(line, unit, anchors, -1, L""), 0);
    EXPECT_EQ(Text(unit.recogInfo.vecResult), L"42");
    EXPECT_EQ(reader.Lines(), 1);
    int width = 0, height = 0;
    reader.LastImage(width, height);
    EXPECT_EQ(width, 390);
    EXPECT_EQ(height, 12);

    CRecogUnit flat = Unit(false, true);
    line.rcLine = {5, 5, 5, 17};
    EXPECT_EQ(process.Process(line, flat, anchors, -1, L""), 2);
    line.rcLine = {5, 5, 395, 17};
    flat.recogInfo.nKernelType = 0;  // character locating fails on the last item
    EXPECT_EQ(process.Process(line, flat, anchors, -1, L""), 3);
}

TEST(UnitDirectories, EngineDirectoryAndRealDirectory) {
    CRecogUnitProcess::SetEngineDirectory(L"/data/dir/");
    EXPECT_EQ(CRecogUnitProcess::lpDir, "/data/dir/");
    CRecogUnitProcess::SetEngineDirectory(std::wstring(3000, L'a'));
    EXPECT_EQ(CRecogUnitProcess::lpDir.size(), 1023u);
    CRecogUnitProcess::ResetEngineDirectory();
    EXPECT_TRUE(CRecogUnitProcess::lpDir.empty());
    CStdStr<wchar_t> out;
    EXPECT_EQ(CRecogUnitProcess::GetRealDirectory(L"/a/b", out), 0);
    EXPECT_EQ(out, L"/a/b/");
    EXPECT_EQ(CRecogUnitProcess::GetRealDirectory(L"c:\\x\\", out), 0);
    EXPECT_EQ(out, L"c:\\x\\");
    EXPECT_EQ(CRecogUnitProcess::GetRealDirectory(L"", out), 0);
    EXPECT_EQ(out.back(), L'/');
    EXPECT_EQ(CRecogUnitProcess::GetDistance({0, 0}, {3, 4}), 5);
}

}  // namespace
