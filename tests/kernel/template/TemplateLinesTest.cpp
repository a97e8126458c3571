// A template file with text-line detectors, line-locating settings, lines, keywords, recognition
// items and units read through the template file reader, sub-template expansion included.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateXml.h"
#include "TestSupport.h"
#include "kernel/template/RURuzuTemplate.h"

using libRURuzuKernal::CLine;
using libRURuzuKernal::CProcessImage;
using libRURuzuKernal::CRecogUnit;
using libRURuzuKernal::CRegion;
using libRURuzuKernal::CRURuzuTemplate;
using testsupport::Rect;
using testsupport::Vec;
using testsupport::XmlNode;

namespace {

// Fills every part of a line that the test reads back. The children stand in an order the
// forward-searching reader accepts. The reading settings for the line and those for its regions
// share one vecRecogInfo element, but end up in the separate members recogInfo and
// vecRegionRecogInfo.
XmlNode NameLine() {
    return XmlNode("CLine", {{"nIndex", "0"}, {"bExist", "1"}, {"bNeedRecog", "1"}, {"nCheckKeyWord", "1"}}, {
        Rect({{"Left", "400"}, {"Top", "1000"}, {"Right", "6000"}, {"Bottom", "1600"}}),
        XmlNode("CReconvertInfo", {{"strContent", "NAME"}, {"nThreshold", "70"}}),
        XmlNode("vecRecogInfo", {}, {
            XmlNode("CRecogInfo", {{"nKernelType", "0"}, {"charOrder", "[^0-9]*"}}, {
                testsupport::LightTypes({1}),
                XmlNode("CLocateInfo", {{"nMinElementNum", "1"}, {"nMaxElementNum", "20"}},
                        {Vec("vecCLocateMethod", {XmlNode("CLocateMethod", {{"nLocateMethod", "1"}})})}),
                Vec("vecKernal", {XmlNode("CKernalInfo", {{"kernalMainType", "1"}, {"nKernalSubType", "7"}})}),
            }),
            XmlNode("vecRegionRecogInfo", {{"nProcessOrder", "2"}}, {
                XmlNode("CRegionRecogInfo", {{"nKernelType", "1"}, {"nMaxElementNum", "-1"}}, {
                    Vec("vecRegionKernal", {XmlNode("CRegionKernalInfo", {{"kernalMainType", "5"}, {"nMainID", "3"}},
                        {Vec("vecDLKernalInfo", {XmlNode("CDLKernalInfo", {{"nID", "9"}, {"strModel", "rec"}})})})}),
                }),
            }),
        }),
        Vec("vecRecogUnit", {
            XmlNode("CRecogUnit", {{"nIndex", "1"}}),
            XmlNode("CRecogUnit", {{"nIndex", "2"}, {"bLocate", "1"}, {"bRecog", "1"}}, {
                XmlNode("vecRecogInfo", {}, {XmlNode("CRecogInfo", {{"nProcessOrder", "1"}})}),
                XmlNode("CLocateRecogUnit", {{"bStart", "1"}, {"nStartIndexInChar", "4"}, {"nEndIndexInChar", "-1"}}),
                Vec("vecCInsertChar", {XmlNode("CInsertChar", {{"nInsertType", "2"}, {"nCharPos", "-1"},
                                                               {"strInsert", "."}})}),
            }),
        }),
        Vec("vecLineKeyWord", {XmlNode("CKeyWord", {{"nConfirmType", "1"}, {"content", "Name"}},
            {Vec("vecCLocateAnchor", {XmlNode("CLocateAnchor", {{"nDisToAnchor", "50"}, {"nAnchorIndex", "0"},
                                                               {"anchorType", "2"}})})})}),
        Vec("vecCLocateAnchor", {XmlNode("CLocateAnchor", {{"nAnchorIndex", "1"}, {"anchorType", "4"}})}),
    });
}

// The index also serves as process order, so region 1 sorts before region 7 after expansion.
// CLocateLine holds two rectangles that are told apart by position alone, so swapping them would
// change which one becomes the row area.
XmlNode TextRegion(const std::string& index, std::vector<XmlNode> lines) {
    return XmlNode("CRegion", {{"nIndex", index}, {"nRegionType", "1"}, {"nProcessOrder", index}}, {
        XmlNode("CLocateLine", {}, {
            Rect({{"Left", "0"}, {"Top", "0"}, {"Right", "100"}, {"Bottom", "100"}}),
            Rect({{"Left", "5"}, {"Top", "5"}, {"Right", "95"}, {"Bottom", "95"}}),
            XmlNode("CLocateInfo", {{"nMinElementNum", "2"}, {"nMinSpace", "100"}}),
            XmlNode("positionPlus", {{"nLeftPlus", "20"}, {"nRightPlus", "20"}}),
        }),
        Vec("vecLine", std::move(lines)),
    });
}

}  // namespace

TEST(TemplateLines, AFileReadsDetectorsRegionsLinesAndUnits) {
    const std::string dir = testsupport::TempDir();
    const XmlNode file = testsupport::Root({XmlNode("CRURuzuTemplate", {{"nMainDocumentID", "2"}}, {
        Vec("vecDetectTextLine", {XmlNode("CDetectTextLine", {{"nDetectType", "1"}},
            {Vec("vecDLKernalInfo", {XmlNode("CDLKernalInfo", {{"nID", "4"}, {"nIndex", "1"}, {"strModel", "det"}})})})}),
        Vec("vecRegion", {TextRegion("1", {NameLine(), XmlNode("CLine", {{"nIndex", "1"}})})}),
        Vec("vecSubTemplate", {
            XmlNode("CSubTemplate", {{"nSubID", "3"}}, {Vec("vecRegion", {TextRegion("7", {XmlNode("CLine")})})}),
        }),
    })});
    const std::wstring path = testsupport::WriteXmlFile(dir, "lines.xml", file);
    std::vector<CRURuzuTemplate::Group> groups;
    std::vector<CProcessImage> steps;
    ASSERT_EQ(CRURuzuTemplate().ReadRURuzuTemplate(path.c_str(), groups, steps), 0);
    ASSERT_EQ(groups.size(), 1u);
    // The single variant is the group's only member; the base does not appear beside it.
    ASSERT_EQ(groups[0].size(), 1u);
    const CRURuzuTemplate& t = groups[0][0];

    ASSERT_EQ(t.vecDetectTextLine.size(), 1u);
    EXPECT_EQ(t.vecDetectTextLine[0].nDetectType, 1);
    ASSERT_EQ(t.vecDetectTextLine[0].vecDLKernalInfo.size(), 1u);
    EXPECT_EQ(t.vecDetectTextLine[0].vecDLKernalInfo[0].strModel, L"det");

    // The sub-template's region 7 is added after region 1.
    ASSERT_EQ(t.vecRegion.size(), 2u);
    const CRegion& region = t.vecRegion[0];
    // The left side 5 comes from the second rectangle in CLocateLine; the first one has 0.
    EXPECT_EQ(region.locateLine.rcRowArea.left, 5);
    EXPECT_EQ(region.locateLine.locateInfo.nMinElementNum, 2);
    // The settings in the file give no nLocateType, yet it is 1 after reading, so a missing
    // attribute cannot be assumed to read 0 here.
    EXPECT_EQ(region.locateLine.locateInfo.nLocateType, 1);
    // The margins are written on the positionPlus child, but are stored directly in locateLine.
    EXPECT_EQ(region.locateLine.nRightPlus, 20);
    EXPECT_EQ(t.vecRegion[1].nIndex, 7);
    // The empty CLine element still counts as a line, although it has no attributes or children.
    EXPECT_EQ(t.vecRegion[1].vecLine.size(), 1u);

    ASSERT_EQ(region.vecLine.size(), 2u);
    const CLine& line = region.vecLine[0];
    EXPECT_TRUE(line.bExist && line.bNeedRecog);
    EXPECT_EQ(line.rcLine.right, 6000);
    EXPECT_EQ(line.reconvertInfo.strContent, L"NAME");
    // The pattern is expected exactly as it stands in the file, as plain text.
    EXPECT_EQ(line.recogInfo.charOrder, L"[^0-9]*");
    EXPECT_EQ(line.recogInfo.locateInfo.nMaxElementNum, 20);
    ASSERT_EQ(line.recogInfo.vecKernal.size(), 1u);
    EXPECT_EQ(line.recogInfo.vecKernal[0].nKernalSubType, 7);
    ASSERT_EQ(line.vecRegionRecogInfo.size(), 1u);
    // The order 2 is written on the enclosing vecRegionRecogInfo element, not on CRegionRecogInfo,
    // and still arrives in the entry.
    EXPECT_EQ(line.vecRegionRecogInfo[0].nProcessOrder, 2);
    ASSERT_EQ(line.vecRegionRecogInfo[0].vecRegionKernal.size(), 1u);
    // The innermost level of the nesting: line, region reading settings, region kernel, model
    // entry. A wrong cursor move on the way down or back up would lose this entry or the keywords
    // read after it.
    EXPECT_EQ(line.vecRegionRecogInfo[0].vecRegionKernal[0].vecDLKernalInfo[0].nID, 9);
    ASSERT_EQ(line.vecLineKeyWord.size(), 1u);
    EXPECT_EQ(line.vecLineKeyWord[0].vecCLocateAnchor[0].nDisToAnchor, 50);
    EXPECT_EQ(line.vecCLocateAnchor[0].anchorType, 4);

    ASSERT_EQ(line.vecRecogUnit.size(), 2u);
    // The second unit, whose nIndex is 2. The first has no children, so the settings checked here
    // come from this unit's own elements.
    const CRecogUnit& unit = line.vecRecogUnit[1];
    // Compared as a number, unlike bRecog and bStart, which are checked as flags.
    EXPECT_EQ(unit.bLocate, 1);
    EXPECT_TRUE(unit.bRecog);
    EXPECT_TRUE(unit.locateRecogUnit.bStart);
    EXPECT_EQ(unit.locateRecogUnit.nStartIndexInChar, 4);
    EXPECT_EQ(unit.recogInfo.nProcessOrder, 1);
    // The unit and its reading settings have separate process orders. The file gives 1 for the
    // settings and none for the unit, which reads -1, unlike a region, where a missing order reads
    // 0.
    EXPECT_EQ(unit.nProcessOrder, -1);
    ASSERT_EQ(unit.vecCInsertChar.size(), 1u);
    EXPECT_EQ(unit.vecCInsertChar[0].strInsert, L".");

    // The second line of the region keeps the first line's reading settings.
    EXPECT_EQ(region.vecLine[1].recogInfo.charOrder, L"[^0-9]*");
    // The units are not carried over as the reading settings are, so a line without a vecRecogUnit
    // element has none.
    EXPECT_TRUE(region.vecLine[1].vecRecogUnit.empty());

    int r = -1, l = -1, u = -1;
    // Searches for the unit with nIndex 2. It is the second unit of the first line in the first
    // region, which gives the positions 0, 0 and 1.
    EXPECT_TRUE(t.GetLayerIndex(2, r, l, u));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(u, 1);
}
