// Deep-learning settings: models, text-line detectors, region kernels and whole-line items, with
// the carry-over of their lists through the working records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateDoc.h"
#include "kernel/template/DetectTextLine.h"
#include "kernel/template/RURuzuTemplate.h"
#include "kernel/template/RegionRecogInfo.h"

using libRURuzuKernal::CDetectTextLine;
using libRURuzuKernal::CDLKernalInfo;
using libRURuzuKernal::CMarkup;
using libRURuzuKernal::CRegionKernalInfo;
using libRURuzuKernal::CRegionRecogInfo;
using libRURuzuKernal::CRURuzuTemplate;
using testsupport::ReadOne;
using testsupport::Vec;
using testsupport::XmlAttrs;
using testsupport::XmlNode;

namespace {

XmlNode Model(const char* id, const char* model) {
    return XmlNode("CDLKernalInfo", {{"nID", id}, {"strModel", model}});
}
// An empty argument still writes the container element. That differs from leaving it out: an empty
// container empties the list being read, a missing one keeps the list from the record before.
XmlNode Models(std::vector<XmlNode> models) { return Vec("vecDLKernalInfo", std::move(models)); }
XmlNode Kernel(XmlAttrs attrs, std::vector<XmlNode> children = {}) {
    return XmlNode("CRegionKernalInfo", std::move(attrs), std::move(children));
}

// Reduces a model list to its IDs, so one comparison checks the count, the order and which models
// they are.
std::vector<int> ModelIds(const std::vector<CDLKernalInfo>& models) {
    std::vector<int> ids;
    for (const CDLKernalInfo& m : models) ids.push_back(m.nID);
    return ids;
}

std::vector<CRegionRecogInfo> ReadItems(std::vector<XmlNode> items) {
    CMarkup xml;
    // EXPECT is needed here because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a list.
    EXPECT_TRUE(testsupport::EnterDoc(xml, std::move(items)));
    // Starts with five default items, so the exact sizes checked by the callers also show that
    // reading replaces what the list held.
    std::vector<CRegionRecogInfo> list(5);
    EXPECT_TRUE(CRegionRecogInfo::ReadALLRegionRecogInfo(xml, list));
    return list;
}

}  // namespace

TEST(DLKernalInfo, ConstructionValuesAndEveryAttribute) {
    const CDLKernalInfo fresh;
    for (int v : {fresh.nType, fresh.nID, fresh.nIndex, fresh.nTYType, fresh.nParam1, fresh.nParam2,
                  fresh.nRecogImgeType}) {
        EXPECT_EQ(v, -1);
    }
    const CDLKernalInfo model = ReadOne<CDLKernalInfo>(XmlNode("CDLKernalInfo", {
        {"nType", "1"}, {"nID", "2"}, {"nIndex", "3"}, {"nTYType", "4"}, {"nParam1", "5"}, {"nParam2", "6"},
        {"nRecogImgeType", "2"}, {"strModel", "dbnet/model.bin"},
    }));
    EXPECT_EQ(model.nType, 1);
    EXPECT_EQ(model.nID, 2);
    EXPECT_EQ(model.nIndex, 3);
    EXPECT_EQ(model.nTYType, 4);
    EXPECT_EQ(model.nParam1, 5);
    EXPECT_EQ(model.nParam2, 6);
    EXPECT_EQ(model.nRecogImgeType, 2);
    EXPECT_EQ(model.strModel, L"dbnet/model.bin");
    const CDLKernalInfo bare = ReadOne<CDLKernalInfo>(XmlNode("CDLKernalInfo"));
    // A missing attribute reads as 0 and overwrites the -1 from construction. A -1 therefore means
    // that the record was never read or that the file says -1.
    EXPECT_EQ(bare.nType, 0);
    EXPECT_EQ(bare.nRecogImgeType, 0);
}

// The three detectors cover the three states of the model container: filled, missing and empty.
// Only the list is handed on; nDetectType is read anew each time.
TEST(DetectTextLine, ModelListsCarryOverBetweenDetectors) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::EnterDoc(xml, {Vec("vecDetectTextLine", {
        XmlNode("CDetectTextLine", {{"nDetectType", "1"}}, {Models({Model("7", "a"), Model("8", "b")})}),
        XmlNode("CDetectTextLine", {{"nDetectType", "2"}}),
        XmlNode("CDetectTextLine", {}, {Models({})}),
    })}));
    std::vector<CDetectTextLine> detectors(1);
    ASSERT_TRUE(CDetectTextLine().ReadAllInfo(xml, detectors));
    ASSERT_EQ(detectors.size(), 3u);
    EXPECT_EQ(detectors[0].nDetectType, 1);
    EXPECT_EQ(ModelIds(detectors[0].vecDLKernalInfo), (std::vector<int>{7, 8}));
    EXPECT_EQ(detectors[1].nDetectType, 2);
    EXPECT_EQ(ModelIds(detectors[1].vecDLKernalInfo), (std::vector<int>{7, 8}));  // kept from the first
    // The attribute is missing here and gives 0, not the 2 of the detector before.
    EXPECT_EQ(detectors[2].nDetectType, 0);
    EXPECT_TRUE(detectors[2].vecDLKernalInfo.empty());  // an empty container empties the list
    // The document is not rewound after the first call, so no further detector list is found. The
    // false answer comes with an emptied list, so a caller cannot count on keeping the detectors
    // it had.
    EXPECT_FALSE(CDetectTextLine().ReadAllInfo(xml, detectors));
    EXPECT_TRUE(detectors.empty());
}

TEST(DetectTextLine, AssigningTemplatesReplacesTheModelLists) {
    CRURuzuTemplate source, target;
    source.vecDetectTextLine.resize(2);
    target.vecDetectTextLine.resize(2);
    source.vecDetectTextLine[0].vecDLKernalInfo.resize(1);
    source.vecDetectTextLine[0].vecDLKernalInfo[0].nID = 5;
    source.vecDetectTextLine[1].nDetectType = 1;
    // These three models have to disappear. A missing list keeps the earlier one while reading,
    // but in an assignment the empty list of the source replaces the target's.
    target.vecDetectTextLine[1].vecDLKernalInfo.resize(3);
    target = source;
    EXPECT_EQ(ModelIds(target.vecDetectTextLine[0].vecDLKernalInfo), (std::vector<int>{5}));
    EXPECT_TRUE(target.vecDetectTextLine[1].vecDLKernalInfo.empty());
    EXPECT_EQ(target.vecDetectTextLine[1].nDetectType, 1);
}

// Two levels of carry-over meet here. Models pass from kernel to kernel inside one item, and the
// whole kernel list passes from item to item. Attributes are handed on at neither level.
TEST(RegionKernalInfo, AttributesAndModelCarryOverWithinOneItem) {
    const CRegionKernalInfo fresh;
    EXPECT_EQ(fresh.kernalMainType, 4);
    EXPECT_EQ(fresh.nKernalSubType, -1);
    EXPECT_EQ(fresh.nMainID, -1);
    EXPECT_EQ(fresh.nRecogType, -1);
    EXPECT_EQ(fresh.m_nGpuID, 0);

    const std::vector<CRegionRecogInfo> items = ReadItems({
        XmlNode("CRegionRecogInfo", {{"nKernelType", "1"}}, {Vec("vecRegionKernal", {
            Kernel({{"kernalMainType", "5"}, {"nKernalSubType", "2"}, {"nMainID", "1001"}, {"strFilterPlus", "0123"},
                    {"nRecogType", "1"}},
                   {Models({Model("3", "line")})}),
            Kernel({{"nMainID", "1002"}}),  // no model list: the previous kernel's
        })}),
        // A new item gets a fresh working kernel, but keeps the previous item's kernel list when
        // it has none of its own.
        XmlNode("CRegionRecogInfo", {{"nKernelType", "1"}}),
        XmlNode("CRegionRecogInfo", {}, {Vec("vecRegionKernal", {Kernel({{"kernalMainType", "6"}})})}),
    });
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[0].vecRegionKernal.size(), 2u);
    const CRegionKernalInfo& first = items[0].vecRegionKernal[0];
    EXPECT_EQ(first.kernalMainType, 5);
    EXPECT_EQ(first.nKernalSubType, 2);
    EXPECT_EQ(first.nMainID, 1001);
    EXPECT_EQ(first.strFilterPlus, L"0123");
    EXPECT_EQ(first.nRecogType, 1);
    EXPECT_EQ(ModelIds(first.vecDLKernalInfo), (std::vector<int>{3}));
    const CRegionKernalInfo& second = items[0].vecRegionKernal[1];
    EXPECT_EQ(second.kernalMainType, 0);  // missing: 0, not the constructor's 4
    EXPECT_EQ(second.nMainID, 1002);
    // ID 3 was written only in the first kernel, so it can only have come from there.
    EXPECT_EQ(ModelIds(second.vecDLKernalInfo), (std::vector<int>{3}));
    EXPECT_EQ(items[1].vecRegionKernal.size(), 2u);
    ASSERT_EQ(items[2].vecRegionKernal.size(), 1u);
    EXPECT_EQ(items[2].vecRegionKernal[0].kernalMainType, 6);
    // This kernel has no model container either, yet it does not get ID 3. The working kernel
    // starts again with each item, so models do not cross from one item to the next through it.
    EXPECT_TRUE(items[2].vecRegionKernal[0].vecDLKernalInfo.empty());
}

TEST(RegionRecogInfo, AttributesLightTypesAndDefaults) {
    const CRegionRecogInfo fresh;
    EXPECT_TRUE(fresh.m_bPending);
    EXPECT_FALSE(fresh.m_bDone);
    EXPECT_EQ(fresh.nKernelType, -1);
    EXPECT_EQ(fresh.nProcessOrder, -1);

    const std::vector<CRegionRecogInfo> items = ReadItems({
        XmlNode("CRegionRecogInfo", {{"nKernelType", "1"}, {"nMinElementNum", "4"}, {"nMaxElementNum", "-1"}},
                {testsupport::LightTypes({2, 4}), XmlNode("vecProcessImage")}),
        XmlNode("CRegionRecogInfo"),
        XmlNode("other"),
        XmlNode("CRegionRecogInfo", {}, {testsupport::LightTypes({1})}),
    });
    // The element named other between the items is skipped and does not end the reading, so the
    // item after it is still found.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].nKernelType, 1);
    EXPECT_EQ(items[0].nMinElementNum, 4);
    // The -1 is written in the file. Left out, the value would be 0, as in the next item, so the
    // two cases stay distinct.
    EXPECT_EQ(items[0].nMaxElementNum, -1);
    // The empty vecProcessImage that follows in the same item leaves the light types as they are.
    EXPECT_EQ(items[0].vecImageLightType, (std::vector<int>{2, 4}));
    // Without attributes: 0 each; without light types: the previous item's.
    EXPECT_EQ(items[1].nKernelType, 0);
    EXPECT_EQ(items[1].nMinElementNum, 0);
    EXPECT_EQ(items[1].nMaxElementNum, 0);
    EXPECT_EQ(items[1].vecImageLightType, (std::vector<int>{2, 4}));
    // The item's own list replaces the one carried over. Adding to it would have given 2, 4, 1.
    EXPECT_EQ(items[2].vecImageLightType, (std::vector<int>{1}));
}
