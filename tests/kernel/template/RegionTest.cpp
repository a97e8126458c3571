// Regions and their locating settings: attributes, the order of children and the carry-over
// through the working region of a "vecRegion" list.
#include <vector>

#include <gtest/gtest.h>

#include "TemplateXml.h"
#include "kernel/template/RectInfo.h"
#include "kernel/template/Region.h"

using libRURuzuKernal::CMarkup;
using libRURuzuKernal::CRectInfo;
using libRURuzuKernal::CRegion;
using testsupport::LightTypes;
using testsupport::Rect;
using testsupport::Vec;
using testsupport::XmlNode;

namespace {

// Puts the regions under Doc/vecRegion and reads them in one call, which the carry-over tests need
// because a region takes missing parts from the one read before it. The EXPECT checks do not stop
// the helper, so after a failed read the caller still gets a list and has to assert its size
// before indexing.
std::vector<CRegion> ReadRegions(std::vector<XmlNode> regions) {
    CMarkup xml;
    EXPECT_TRUE(testsupport::SetMarkup(xml, XmlNode("Doc", {}, {Vec("vecRegion", std::move(regions))})));
    // The cursor has to stand inside Doc, because the region reader looks for vecRegion among the
    // elements at the current level.
    xml.FindElem(L"Doc");
    xml.IntoElem();
    std::vector<CRegion> list;
    EXPECT_TRUE(CRegion::ReadAllRegionInfo(xml, list));
    return list;
}

XmlNode Rule(const char* anchor, const char* distance, const char* side) {
    return XmlNode("CAnchorLocateInfo", {{"nAnchorIndex", anchor}, {"nDisToAnchor", distance}, {"anchorType", side}});
}

}  // namespace

// The constructor's -1 does not survive reading: an absent nIndex or nProcessOrder becomes 0, so a
// region read from a file cannot tell a missing value from an explicit 0.
TEST(Region, MissingAttributesReadZeroNotTheConstructorValues) {
    CRegion fresh;
    EXPECT_EQ(fresh.nIndex, -1);
    EXPECT_EQ(fresh.nProcessOrder, -1);
    const std::vector<CRegion> regions = ReadRegions({
        XmlNode("CRegion"),
        XmlNode("CRegion", {{"nIndex", "4"}, {"nRegionType", "3"}, {"nProcessOrder", "2"}}),
    });
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].nIndex, 0);
    EXPECT_EQ(regions[0].nRegionType, 0);
    EXPECT_EQ(regions[0].nProcessOrder, 0);
    EXPECT_EQ(regions[1].nIndex, 4);
    EXPECT_EQ(regions[1].nRegionType, 3);
    EXPECT_EQ(regions[1].nProcessOrder, 2);
    EXPECT_FALSE(regions[1].m_bProcessed);
}

TEST(Region, ConditionalChildrenCarryOverFromThePreviousRegion) {
    const std::vector<CRegion> regions = ReadRegions({
        XmlNode("CRegion", {{"nIndex", "1"}}, {
            LightTypes({1, 2}),
            XmlNode("CLocateRegion", {{"bAccurateLocate", "3"}}, {
                LightTypes({4}),
                Rect({{"Left", "10"}, {"Top", "20"}, {"Right", "30"}, {"Bottom", "40"}}),
                Vec("vecAnchorLocateInfo", {Rule("0", "15", "1")}),
                Vec("vecCLocateAnchor", {XmlNode("CLocateAnchor", {{"nAnchorIndex", "5"}})}),
            }),
            Vec("vecLine", {XmlNode("CLine", {{"nIndex", "0"}}), XmlNode("CLine", {{"nIndex", "1"}})}),
        }),
        // No light types, no locating settings: both come from region 1.
        XmlNode("CRegion", {{"nIndex", "2"}}),
        // Locating settings without light types, rectangle or anchor rules: those carry over,
        // the located-anchor list does not.
        XmlNode("CRegion", {{"nIndex", "3"}}, {XmlNode("CLocateRegion")}),
    });
    ASSERT_EQ(regions.size(), 3u);
    for (const CRegion& region : regions) {
        // The same checks run for all three regions, so the trace adds nIndex to a failure
        // message.
        SCOPED_TRACE(region.nIndex);
        EXPECT_EQ(region.vecImageLightType, (std::vector<int>{1, 2}));
        EXPECT_EQ(region.locateRegion.vecImageLightType, (std::vector<int>{4}));
        EXPECT_EQ(region.locateRegion.rcMinRegion.left, 10);
        EXPECT_EQ(region.locateRegion.rcMinRegion.bottom, 40);
        ASSERT_EQ(region.locateRegion.vecAnchorLocateInfo.size(), 1u);
        EXPECT_EQ(region.locateRegion.vecAnchorLocateInfo[0].nDisToAnchor, 15);
    }
    // Region 2 has no CLocateRegion element, so it keeps region 1's settings whole, including the
    // flag read from "3" and the located anchor 5.
    EXPECT_TRUE(regions[1].locateRegion.bAccurateLocate);
    ASSERT_EQ(regions[1].locateRegion.vecCLocateAnchor.size(), 1u);
    EXPECT_EQ(regions[1].locateRegion.vecCLocateAnchor[0].nAnchorIndex, 5);
    // Region 3 does have the element, though an empty one, so its attributes are read again and
    // the missing flag becomes false.
    EXPECT_FALSE(regions[2].locateRegion.bAccurateLocate);
    EXPECT_TRUE(regions[2].locateRegion.vecCLocateAnchor.empty());
    // The lines are read with a fresh working line for every region.
    EXPECT_EQ(regions[0].vecLine.size(), 2u);
    EXPECT_TRUE(regions[1].vecLine.empty());
}

TEST(Region, ChildrenOutOfOrderAreNotSeen) {
    const std::vector<CRegion> regions = ReadRegions({
        // In a region the light types follow the steps: placed before them they are not read.
        XmlNode("CRegion", {}, {LightTypes({2}), Vec("vecProcessImage", {})}),
        // In the locating settings the light types come first: steps placed before them do not
        // hide them.
        XmlNode("CRegion", {}, {XmlNode("CLocateRegion", {}, {Vec("vecProcessImage", {}), LightTypes({4})})}),
    });
    ASSERT_EQ(regions.size(), 2u);
    // This is the first region, with no predecessor to inherit from, so an empty list shows that
    // the light types were passed over. Looking for the steps had already moved the search beyond
    // them.
    EXPECT_TRUE(regions[0].vecImageLightType.empty());
    EXPECT_EQ(regions[1].locateRegion.vecImageLightType, (std::vector<int>{4}));
}

// An absent rule list is inherited, but one that is present replaces the old list, even when it is
// empty. The sizes therefore run 1, 2, 0.
TEST(Region, AnchorRulesAreReplacedWhenGiven) {
    const std::vector<CRegion> regions = ReadRegions({
        XmlNode("CRegion", {}, {XmlNode("CLocateRegion", {}, {Vec("vecAnchorLocateInfo", {Rule("0", "1", "1")})})}),
        XmlNode("CRegion", {}, {XmlNode("CLocateRegion", {}, {
            Vec("vecAnchorLocateInfo", {Rule("1", "2", "3"), Rule("2", "3", "4")})})}),
        XmlNode("CRegion", {}, {XmlNode("CLocateRegion", {}, {Vec("vecAnchorLocateInfo", {})})}),
    });
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].locateRegion.vecAnchorLocateInfo.size(), 1u);
    // Two rules and not three: region 1's single rule was dropped before the new ones were added.
    ASSERT_EQ(regions[1].locateRegion.vecAnchorLocateInfo.size(), 2u);
    EXPECT_EQ(regions[1].locateRegion.vecAnchorLocateInfo[1].anchorType, 4);
    EXPECT_TRUE(regions[2].locateRegion.vecAnchorLocateInfo.empty());
}

TEST(RectInfo, ReadsTheNextRectWithMissingSidesZero) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::SetMarkup(xml, XmlNode("Doc", {}, {
        Rect({{"Left", "10"}}),
        Rect({{"Left", "1"}, {"Top", "2"}, {"Right", "3"}, {"Bottom", "-4"}}),
    })));
    xml.FindElem(L"Doc");
    xml.IntoElem();
    // The sides start at 7 so that a missing attribute written as 0 can be told from one left
    // alone.
    tagRECT rect{7, 7, 7, 7};
    ASSERT_TRUE(CRectInfo::Read(xml, rect));
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
    // Each successful read moves on to the next rectangle, so the same call now returns the second
    // one.
    ASSERT_TRUE(CRectInfo::Read(xml, rect));
    EXPECT_EQ(rect.bottom, -4);
    // Set back to 7 because the third read finds no rectangle and must leave the caller's value as
    // it was.
    rect = tagRECT{7, 7, 7, 7};
    EXPECT_FALSE(CRectInfo::Read(xml, rect));
    EXPECT_EQ(rect.left, 7);
}
