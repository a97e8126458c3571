// Anchors and anchor rules: reading and the conversion to pixels per side code.
#include <vector>

#include <gtest/gtest.h>

#include "TemplateXml.h"
#include "kernel/template/Anchor.h"

using libRURuzuKernal::CAnchor;
using libRURuzuKernal::CAnchorLocateInfo;
using libRURuzuKernal::CMarkup;
using testsupport::XmlNode;

TEST(Anchor, ReadsEveryAttributeOfEveryAnchor) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::SetMarkup(xml, XmlNode("Doc", {}, {testsupport::Vec("vecAnchor", {
        XmlNode("CAnchor", {{"nIndex", "3"}, {"anchorType", "2"}, {"nMinPos", "100"}, {"nMaxPos", "-1"},
                            {"anchorPos", "55"}, {"bEnable", "2"}, {"bInherited", "1"}}),
        XmlNode("CAnchor", {{"nIndex", "4"}, {"bInherited", "2"}}),
    })})));
    // The reader looks for its list among the children of the current element, so the cursor first
    // has to be moved inside Doc.
    xml.FindElem(L"Doc");
    xml.IntoElem();
    // Starts with one element more than the document has. The size of 2 afterwards shows that the
    // vector is replaced and not added to.
    std::vector<CAnchor> anchors(3);
    CAnchor working;
    ASSERT_TRUE(working.ReadAllAnchors(xml, anchors));
    ASSERT_EQ(anchors.size(), 2u);
    const CAnchor& a = anchors[0];
    EXPECT_EQ(a.nIndex, 3);
    EXPECT_EQ(a.anchorType, 2);
    EXPECT_EQ(a.nMinPos, 100);
    EXPECT_EQ(a.nMaxPos, -1);
    EXPECT_EQ(a.anchorPos, 55);
    EXPECT_TRUE(a.bEnable);  // any non-zero number
    EXPECT_TRUE(a.bInherited);
    // The document has no such attribute; -1 is the value of an anchor not yet relocated by
    // anything in this test.
    EXPECT_EQ(a.m_nRelocateStart, -1);
    // Every member is read again, so nothing carries over; missing bounds are the bound 0.
    const CAnchor& b = anchors[1];
    EXPECT_EQ(b.nIndex, 4);
    EXPECT_EQ(b.anchorType, 0);
    EXPECT_EQ(b.nMinPos, 0);
    EXPECT_EQ(b.nMaxPos, 0);
    EXPECT_FALSE(b.bEnable);
    EXPECT_FALSE(b.bInherited);  // only exactly 1
}

TEST(Anchor, ConvertScalesTheBoundsByWidthOrHeightPerSideCode) {
    // Bounds are in ten-thousandths of the page side: 2500 * 800 / 10000 = 200. Codes 1, 2 and 6
    // use the width, 3, 4 and 5 the height. Negative bounds such as -1 and -7 pass through
    // unscaled.
    const struct {
        int side, minPos, maxPos;
        int wantMin, wantMax;
    } cases[] = {
        {1, 2500, -1, 200, -1},    // width 800
        {2, 2500, 5000, 200, 400},
        {6, 2500, 5000, 200, 400},
        {3, 2500, 5000, 150, 300},  // height 600
        {4, 2500, 5000, 150, 300},
        {5, 2500, -1, 150, -1},
        {0, 2500, 5000, 2500, 5000},  // not a side: unchanged
        {7, 2500, 5000, 2500, 5000},
        {-1, 2500, 5000, 2500, 5000},
        {1, 0, -7, 0, -7},
    };
    for (const auto& c : cases) {
        CAnchor anchor;
        anchor.anchorType = c.side;
        anchor.nMinPos = c.minPos;
        anchor.nMaxPos = c.maxPos;
        anchor.anchorPos = 1234;
        CAnchor unrelated;
        unrelated.nMinPos = 5000;
        unrelated.anchorType = 1;
        // The anchor passed in is converted in place, and only its two bounds change. Its
        // anchorPos has to keep the value 1234.
        EXPECT_EQ(unrelated.Convert(anchor, 800, 600), 1);
        EXPECT_EQ(anchor.nMinPos, c.wantMin) << "side " << c.side;
        EXPECT_EQ(anchor.nMaxPos, c.wantMax) << "side " << c.side;
        EXPECT_EQ(anchor.anchorPos, 1234);
        EXPECT_EQ(unrelated.nMinPos, 5000);  // the object called on takes no part
    }
}

TEST(AnchorLocateInfo, ConvertScalesTheDistanceByWidthOrHeightPerSideCode) {
    // The side codes do not map as they do for anchors: here 5 goes with the width and 6 with the
    // height. Negative distances are scaled too, -100 * 1000 / 10000 = -10 for code 3, and
    // fractions are cut towards zero, so -5 * 300 / 10000 = -0.15 gives 0.
    const struct {
        int side, distance, width, height, want;
    } cases[] = {
        {3, -100, 800, 1000, -10}, {5, -100, 800, 1000, -8},  {1, 2500, 800, 600, 200},
        {2, 2500, 800, 600, 200},  {4, 2500, 800, 600, 150},  {6, 2500, 800, 600, 150},
        {0, 2500, 800, 600, 2500}, {7, 2500, 800, 600, 2500}, {3, -5, 300, 300, 0},
    };
    for (const auto& c : cases) {
        CAnchorLocateInfo rule;
        rule.anchorType = c.side;
        rule.nDisToAnchor = c.distance;
        EXPECT_EQ(rule.Convert(c.width, c.height), 1);
        EXPECT_EQ(rule.nDisToAnchor, c.want) << "side " << c.side;
    }
}

TEST(AnchorLocateInfo, AMissingListKeepsTheRulesItHad) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::SetMarkup(xml, XmlNode("Doc", {}, {
        XmlNode("vecAnchorLocateInfo", {}, {
            XmlNode("CAnchorLocateInfo", {{"nAnchorIndex", "2"}, {"nDisToAnchor", "-40"}, {"anchorType", "3"}}),
            XmlNode("CAnchorLocateInfo", {{"anchorType", "1"}}),
        }),
    })));
    xml.FindElem(L"Doc");
    xml.IntoElem();
    // The one default rule put in beforehand is replaced by the two that are read.
    std::vector<CAnchorLocateInfo> rules(1);
    ASSERT_TRUE(CAnchorLocateInfo::ReadAllAnchorLocateInfo(xml, rules));
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].nAnchorIndex, 2);
    EXPECT_EQ(rules[0].nDisToAnchor, -40);
    EXPECT_EQ(rules[0].anchorType, 3);
    // Attributes left out of an element are read as 0.
    EXPECT_EQ(rules[1].nAnchorIndex, 0);
    EXPECT_EQ(rules[1].nDisToAnchor, 0);
    EXPECT_EQ(rules[1].anchorType, 1);

    // The first read moved the cursor past the only list, and the search goes forward from there,
    // so this call finds none. It has to return false before touching the vector, which keeps its
    // two rules.
    EXPECT_FALSE(CAnchorLocateInfo::ReadAllAnchorLocateInfo(xml, rules));
    EXPECT_EQ(rules.size(), 2u);
}
