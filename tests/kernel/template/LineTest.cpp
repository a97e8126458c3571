// Template lines, keywords, reference texts and the line-locating settings of a region: every
// attribute and child, the order of children and the carry-over through the working line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateDoc.h"
#include "kernel/template/Line.h"
#include "kernel/template/LocateLine.h"
#include "kernel/template/Region.h"

using libRURuzuKernal::CKeyWord;
using libRURuzuKernal::CLine;
using libRURuzuKernal::CLocateAnchor;
using libRURuzuKernal::CLocateLine;
using libRURuzuKernal::CMarkup;
using libRURuzuKernal::CReconvertInfo;
using libRURuzuKernal::CRegion;
using testsupport::Rect;
using testsupport::ReadOne;
using testsupport::Vec;
using testsupport::XmlAttrs;
using testsupport::XmlNode;

namespace {

// Returns a value, so it can use only EXPECT: a failed ASSERT needs a void function. After a
// failed read the caller still gets a list and has to check its size.
std::vector<CLine> ReadLines(std::vector<XmlNode> lines) {
    CMarkup xml;
    EXPECT_TRUE(testsupport::EnterDoc(xml, {Vec("vecLine", std::move(lines))}));
    // Four lines are there beforehand so that a test reading fewer sees whether the old contents
    // are replaced or added to.
    std::vector<CLine> list(4);
    EXPECT_TRUE(CLine().ReadAllLineInfo(xml, list));
    return list;
}

// The further attributes are appended after "nIndex", which is therefore present on every line
// built here; a line without an index has to be made with XmlNode directly.
XmlNode LineNode(const char* index, std::vector<XmlNode> children = {}, XmlAttrs more = {}) {
    XmlAttrs attrs = {{"nIndex", index}};
    attrs.insert(attrs.end(), more.begin(), more.end());
    return XmlNode("CLine", std::move(attrs), std::move(children));
}
XmlNode RecogInfo(const char* charOrder) { return XmlNode("CRecogInfo", {{"charOrder", charOrder}}); }
// The process order sits on the container here and on the single items in DeepItem, which lets a
// test tell which of the two the reader uses.
XmlNode DeepItems(const char* order, std::vector<XmlNode> items) {
    return XmlNode("vecRegionRecogInfo", {{"nProcessOrder", order}}, std::move(items));
}
// The default order 9 differs from the container orders used in the tests (5, 3 and 2), so an item
// that kept its own order would show up at once.
XmlNode DeepItem(const char* kernelType, const char* order = "9") {
    return XmlNode("CRegionRecogInfo", {{"nKernelType", kernelType}, {"nProcessOrder", order}});
}
XmlNode Anchors(std::vector<XmlNode> rules) { return Vec("vecCLocateAnchor", std::move(rules)); }
// The arguments follow the order distance, index, side; all three are strings, so swapping two of
// them compiles without complaint.
XmlNode AnchorRule(const char* distance, const char* index, const char* side) {
    return XmlNode("CLocateAnchor", {{"nDisToAnchor", distance}, {"nAnchorIndex", index}, {"anchorType", side}});
}

}  // namespace

TEST(Line, ConstructionValues) {
    const CLine line;
    // -1 marks a line that was not read. An element without "nIndex" gives 0 instead, as the end
    // of the next test shows.
    EXPECT_EQ(line.nIndex, -1);
    EXPECT_FALSE(line.bExist || line.bNeedRecog || line.bStartOffset || line.bEndOffset);
    EXPECT_FALSE(line.m_bLocated || line.m_bRecognized);
    // 92 holds only as long as no reference text is read; see ReferenceTextRatio for the case
    // where the element is there without its ratio.
    EXPECT_EQ(line.reconvertInfo.nWHRatio, 92);
    EXPECT_EQ(CKeyWord().m_nMatchStart, -1);
    EXPECT_EQ(CLocateAnchor().nAnchorIndex, -1);
}

TEST(Line, FlagsAreNonZeroNumbers) {
    // The text is read as a number first and then compared with zero: "-1" switches on, while "x"
    // and the empty text read as 0 and switch off.
    const struct {
        const char* text;
        bool value;
    } cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false}, {"x", false}, {"", false}};
    for (const auto& c : cases) {
        // All four switches get the same text in one read, while "nCheckKeyWord" stays at 1 to
        // show that a neighbouring number is not affected by them.
        const CLine line = ReadOne<CLine>(LineNode("3", {}, {{"bExist", c.text}, {"bNeedRecog", c.text},
                                                             {"bStartOffset", c.text}, {"bEndOffset", c.text},
                                                             {"nCheckKeyWord", "1"}}));
        EXPECT_EQ(line.nIndex, 3);
        for (bool flag : {line.bExist, line.bNeedRecog, line.bStartOffset, line.bEndOffset}) {
            EXPECT_EQ(flag, c.value) << c.text;
        }
        EXPECT_EQ(line.nCheckKeyWord, 1);
    }
    const CLine bare = ReadOne<CLine>(XmlNode("CLine"));
    // Reading overwrites the constructor's -1 even when the attribute is missing, so -1 cannot be
    // used to find lines that lack an index.
    EXPECT_EQ(bare.nIndex, 0);
}

TEST(Line, ReadsEveryChild) {
    // The children stand in the order the reader looks for them: rectangle, reference text,
    // recognition items, units, keywords, anchor rules. Moving one here can make it invisible, as
    // ChildrenOutOfOrderAreNotSeen shows.
    const CLine line = ReadOne<CLine>(LineNode("1", {
        Rect({{"Left", "100"}, {"Top", "200"}, {"Right", "300"}, {"Bottom", "400"}}),
        XmlNode("CReconvertInfo", {{"nPosX", "11"}, {"nPosY", "12"}, {"nCharWidth", "13"}, {"nCharHeight", "14"},
                                   {"nWHRatio", "88"}, {"strContent", "NAME"}, {"nThreshold", "60"}}),
        XmlNode("vecRecogInfo", {}, {DeepItems("5", {DeepItem("1"), DeepItem("0")}), RecogInfo("[0-9]")}),
        Vec("vecRecogUnit", {XmlNode("CRecogUnit", {{"nIndex", "7"}}), XmlNode("CRecogUnit", {{"nIndex", "8"}})}),
        Vec("vecLineKeyWord", {
            XmlNode("CKeyWord", {{"nConfirmType", "3"}, {"content", "Name"}, {"nMinWidth", "1"}, {"nMaxWidth", "2"},
                                 {"nMinHeight", "3"}, {"nMaxHeight", "4"}},
                    {Anchors({AnchorRule("25", "2", "4")})}),
            XmlNode("CKeyWord", {{"nConfirmType", "1"}}),
        }),
        Anchors({AnchorRule("-10", "1", "1"), AnchorRule("5", "0", "6")}),
    }));
    EXPECT_EQ(line.rcLine.left, 100);
    EXPECT_EQ(line.rcLine.bottom, 400);
    const CReconvertInfo& ref = line.reconvertInfo;
    EXPECT_EQ(ref.nPosX, 11);
    EXPECT_EQ(ref.nPosY, 12);
    EXPECT_EQ(ref.nCharWidth, 13);
    EXPECT_EQ(ref.nCharHeight, 14);
    EXPECT_EQ(ref.nWHRatio, 88);
    EXPECT_EQ(ref.strContent, L"NAME");
    EXPECT_EQ(ref.nThreshold, 60);
    EXPECT_EQ(line.recogInfo.charOrder, L"[0-9]");
    ASSERT_EQ(line.vecRegionRecogInfo.size(), 2u);
    // The kernel types 1 and 0 are given in falling order, so this also shows that the items keep
    // the order of the file and are not sorted.
    EXPECT_EQ(line.vecRegionRecogInfo[0].nKernelType, 1);
    EXPECT_EQ(line.vecRegionRecogInfo[1].nKernelType, 0);
    for (const auto& item : line.vecRegionRecogInfo) EXPECT_EQ(item.nProcessOrder, 5);  // the container's order
    ASSERT_EQ(line.vecRecogUnit.size(), 2u);
    EXPECT_EQ(line.vecRecogUnit[1].nIndex, 8);
    ASSERT_EQ(line.vecLineKeyWord.size(), 2u);
    const CKeyWord& key = line.vecLineKeyWord[0];
    EXPECT_EQ(key.nConfirmType, 3);
    EXPECT_EQ(key.content, L"Name");
    EXPECT_EQ(key.nMinWidth, 1);
    EXPECT_EQ(key.nMaxWidth, 2);
    EXPECT_EQ(key.nMinHeight, 3);
    EXPECT_EQ(key.nMaxHeight, 4);
    // A keyword and its line both own a list named vecCLocateAnchor. The keyword has one rule and
    // the line has two with other values, so a rule that landed on the wrong level would change a
    // size or a number.
    ASSERT_EQ(key.vecCLocateAnchor.size(), 1u);
    EXPECT_EQ(key.vecCLocateAnchor[0].nDisToAnchor, 25);
    EXPECT_EQ(key.vecCLocateAnchor[0].nAnchorIndex, 2);
    EXPECT_EQ(key.vecCLocateAnchor[0].anchorType, 4);
    // Keywords have no conditional members: the second one carries nothing over.
    EXPECT_EQ(line.vecLineKeyWord[1].content, L"");
    EXPECT_TRUE(line.vecLineKeyWord[1].vecCLocateAnchor.empty());
    ASSERT_EQ(line.vecCLocateAnchor.size(), 2u);
    // Distances keep their sign.
    EXPECT_EQ(line.vecCLocateAnchor[0].nDisToAnchor, -10);
    EXPECT_EQ(line.vecCLocateAnchor[1].anchorType, 6);
}

TEST(Line, RecognitionItemsMayStandInEitherOrder) {
    for (bool recogInfoFirst : {false, true}) {
        std::vector<XmlNode> children = {DeepItems("3", {DeepItem("1", "8")}), RecogInfo("A")};
        // Swapping the two children covers both orders with the same expected values; the loop's
        // first round leaves the deep-learning items in front.
        if (recogInfoFirst) std::swap(children[0], children[1]);
        const CLine line = ReadOne<CLine>(LineNode("0", {XmlNode("vecRecogInfo", {}, children),
                                                         Vec("vecRecogUnit", {XmlNode("CRecogUnit")})}));
        SCOPED_TRACE(recogInfoFirst);
        EXPECT_EQ(line.recogInfo.charOrder, L"A");
        ASSERT_EQ(line.vecRegionRecogInfo.size(), 1u);
        // The item says 8 and its container says 3: the container wins in both orders.
        EXPECT_EQ(line.vecRegionRecogInfo[0].nProcessOrder, 3);
        EXPECT_EQ(line.vecRecogUnit.size(), 1u);  // reading goes on after "vecRecogInfo"
    }
}

// A child out of order is not an error. It is passed over silently, and the reader goes on with
// the children that follow.
TEST(Line, ChildrenOutOfOrderAreNotSeen) {
    // The units stand before the reference text: once the reference text is found, the units are
    // behind the reading position; the keywords after it are still found.
    const CLine line = ReadOne<CLine>(LineNode("0", {
        Vec("vecRecogUnit", {XmlNode("CRecogUnit")}),
        XmlNode("CReconvertInfo", {{"nWHRatio", "50"}}),
        Vec("vecLineKeyWord", {XmlNode("CKeyWord")}),
    }));
    EXPECT_EQ(line.reconvertInfo.nWHRatio, 50);
    EXPECT_TRUE(line.vecRecogUnit.empty());
    EXPECT_EQ(line.vecLineKeyWord.size(), 1u);
}

TEST(Line, ConditionalChildrenCarryOverToTheNextLine) {
    const std::vector<CLine> lines = ReadLines({
        LineNode("0", {
            Rect({{"Left", "10"}, {"Top", "20"}, {"Right", "30"}, {"Bottom", "40"}}),
            XmlNode("CReconvertInfo", {{"strContent", "REF"}, {"nWHRatio", "80"}}),
            XmlNode("vecRecogInfo", {}, {DeepItems("2", {DeepItem("1")}), RecogInfo("X")}),
            Vec("vecRecogUnit", {XmlNode("CRecogUnit", {{"nIndex", "1"}})}),
            Vec("vecLineKeyWord", {XmlNode("CKeyWord")}),
            Anchors({AnchorRule("1", "1", "1")}),
        }),
        // Nothing but the index: the rectangle, reference and items come from line 0; units,
        // keywords and anchor rules do not.
        LineNode("1"),
        // Items without deep-learning ones: those stay from line 0.
        LineNode("2", {XmlNode("vecRecogInfo", {}, {RecogInfo("Y")})}),
    });
    // Three and not seven: reading replaces the four lines that ReadLines put into the list.
    ASSERT_EQ(lines.size(), 3u);
    for (const CLine& line : lines) {
        SCOPED_TRACE(line.nIndex);
        EXPECT_EQ(line.rcLine.left, 10);
        EXPECT_EQ(line.rcLine.bottom, 40);
        EXPECT_EQ(line.reconvertInfo.strContent, L"REF");
        EXPECT_EQ(line.reconvertInfo.nWHRatio, 80);
        ASSERT_EQ(line.vecRegionRecogInfo.size(), 1u);
        EXPECT_EQ(line.vecRegionRecogInfo[0].nProcessOrder, 2);
    }
    EXPECT_EQ(lines[1].recogInfo.charOrder, L"X");
    EXPECT_EQ(lines[2].recogInfo.charOrder, L"Y");
    // These three lists start empty for each line. A line that needs the same units, keywords or
    // rules as the one before it must repeat them in the template.
    EXPECT_TRUE(lines[1].vecRecogUnit.empty());
    EXPECT_TRUE(lines[1].vecLineKeyWord.empty());
    EXPECT_TRUE(lines[1].vecCLocateAnchor.empty());
}

TEST(Line, ReferenceTextRatio) {
    // Without "nWHRatio" the element gives 0; without the element the line keeps 92.
    EXPECT_EQ(ReadOne<CLine>(LineNode("0", {XmlNode("CReconvertInfo", {{"nThreshold", "5"}})})).reconvertInfo.nWHRatio,
              0);
    EXPECT_EQ(ReadOne<CLine>(LineNode("0")).reconvertInfo.nWHRatio, 92);
    // Reading the reference text answers true whether or not it is there.
    CMarkup xml;
    // The document holds some other element, so the read below finds no reference text at its
    // position.
    ASSERT_TRUE(testsupport::EnterDoc(xml, {XmlNode("other")}));
    CReconvertInfo ref;
    // The answer therefore cannot tell a caller whether the element was found. CLocateLine::Read
    // differs: it answers false when its element is missing.
    EXPECT_TRUE(ref.Read(xml));
    EXPECT_EQ(ref.nWHRatio, 92);
}

TEST(LocateLine, ReadsAreasSettingsAndMargins) {
    // The two "RECT" children have no names to tell them apart. The first becomes the end area and
    // the second the row area, so their order matters.
    const CLocateLine locate = ReadOne<CLocateLine>(XmlNode("CLocateLine", {}, {
        Rect({{"Left", "5"}, {"Top", "6"}, {"Right", "95"}, {"Bottom", "94"}}),
        Rect({{"Left", "1"}, {"Top", "2"}, {"Right", "3"}, {"Bottom", "4"}}),
        XmlNode("CLocateInfo", {{"nMinElementNum", "2"}, {"nMinSpace", "40"}},
                {Vec("vecCLocateMethod", {XmlNode("CLocateMethod", {{"nLocateMethod", "5"}})})}),
        XmlNode("positionPlus", {{"nLeftPlus", "10"}, {"nRightPlus", "20"}, {"nTopPlus", "-30"}, {"nBottomPlus", "40"}}),
    }));
    EXPECT_EQ(locate.rcEndArea.left, 5);
    EXPECT_EQ(locate.rcEndArea.bottom, 94);
    EXPECT_EQ(locate.rcRowArea.left, 1);
    EXPECT_EQ(locate.rcRowArea.bottom, 4);
    EXPECT_EQ(locate.locateInfo.nMinElementNum, 2);
    ASSERT_EQ(locate.locateInfo.vecCLocateMethod.size(), 1u);
    EXPECT_EQ(locate.locateInfo.vecCLocateMethod[0].nLocateMethod, 5);
    EXPECT_EQ(locate.nLeftPlus, 10);
    EXPECT_EQ(locate.nRightPlus, 20);
    // Margins may be negative and keep their sign.
    EXPECT_EQ(locate.nTopPlus, -30);
    EXPECT_EQ(locate.nBottomPlus, 40);
    // Lines are stacked: the spaces of line locating scale with the height.
    EXPECT_EQ(locate.locateInfo.nLocateType, 1);
    CLocateLine converted = locate;
    converted.locateInfo.Convert(1000, 3000);
    // 40 x 3000 / 10000 = 12 by the height. By the width it would have been 40 x 1000 / 10000 = 4,
    // so the value shows which side was used.
    EXPECT_EQ(converted.locateInfo.nMinSpace, 12);
}

TEST(LocateLine, MissingChildrenKeepTheirValues) {
    // The values set here differ from the constructor's, so a reset during the read would be
    // noticed as well as a wrong value.
    CLocateLine before;
    before.rcRowArea.left = 7;
    before.nLeftPlus = 3;
    before.locateInfo.nMinElementNum = 4;
    // One "RECT" sets the end area only; no locate info and no margins: both kept.
    const CLocateLine locate =
        ReadOne<CLocateLine>(XmlNode("CLocateLine", {}, {Rect({{"Left", "10"}})}), before);
    EXPECT_EQ(locate.rcEndArea.left, 10);
    // With a single "RECT" there is nothing for the row area, which keeps the 7 it had before the
    // read.
    EXPECT_EQ(locate.rcRowArea.left, 7);
    EXPECT_EQ(locate.locateInfo.nMinElementNum, 4);
    EXPECT_EQ(locate.nLeftPlus, 3);
    // No element at all: nothing changes, not even the locate type.
    CMarkup xml;
    ASSERT_TRUE(testsupport::EnterDoc(xml, {XmlNode("vecLine")}));
    CLocateLine untouched = before;
    EXPECT_FALSE(untouched.Read(xml));
    // The locate type is still 0 here because it is set only once the element has been found, as
    // the test above shows with 1.
    EXPECT_EQ(untouched.locateInfo.nLocateType, 0);
    EXPECT_EQ(untouched.rcRowArea.left, 7);
}

TEST(LocateLine, ARegionWithoutLineSettingsTakesThePreviousRegions) {
    CMarkup xml;
    // The first region sets one value in each part of its line settings, all different (1, 2, 3
    // and 9). The second region has lines but no "CLocateLine" at all.
    ASSERT_TRUE(testsupport::EnterDoc(xml, {Vec("vecRegion", {
        XmlNode("CRegion", {{"nIndex", "1"}}, {
            XmlNode("CLocateLine", {}, {
                Rect({{"Left", "1"}}), Rect({{"Left", "2"}}),
                XmlNode("CLocateInfo", {{"nMaxElementNum", "3"}}),
                XmlNode("positionPlus", {{"nBottomPlus", "9"}}),
            }),
            Vec("vecLine", {XmlNode("CLine", {{"nIndex", "0"}}, {Rect({{"Left", "50"}})})}),
        }),
        XmlNode("CRegion", {{"nIndex", "2"}}, {Vec("vecLine", {XmlNode("CLine", {{"nIndex", "0"}})})}),
    })}));
    std::vector<CRegion> regions;
    ASSERT_TRUE(CRegion::ReadAllRegionInfo(xml, regions));
    ASSERT_EQ(regions.size(), 2u);
    const CLocateLine& second = regions[1].locateLine;
    // The second region holds a full copy of the settings, both areas included. Changing the first
    // region's settings in a template therefore also changes the regions after it that give none.
    EXPECT_EQ(second.rcEndArea.left, 1);
    EXPECT_EQ(second.rcRowArea.left, 2);
    EXPECT_EQ(second.locateInfo.nMaxElementNum, 3);
    EXPECT_EQ(second.nBottomPlus, 9);
    // Lines are read through a working line of their own region: nothing crosses regions.
    ASSERT_EQ(regions[1].vecLine.size(), 1u);
    // The first region's line has Left 50 and this one has no rectangle. Within one region the 50
    // would have been carried over; across regions the line starts from 0.
    EXPECT_EQ(regions[1].vecLine[0].rcLine.left, 0);
}
