// Locating settings and recognition kernels: the attribute forms of the locate info, the method
// and kernel lists with their carry-over, and the conversion to pixels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateDoc.h"
#include "kernel/template/LocateInfo.h"

using libRURuzuKernal::CCharRatio;
using libRURuzuKernal::CKernalInfo;
using libRURuzuKernal::CLocateInfo;
using libRURuzuKernal::CLocateMethod;
using libRURuzuKernal::CMarkup;
using testsupport::ReadOne;
using testsupport::Vec;
using testsupport::XmlAttrs;
using testsupport::XmlNode;

namespace {

// The attributes are passed in as they are, so an empty list gives an element that is present but
// says nothing. That is a different case from a missing element, and the tests below treat the two
// apart.
XmlNode Info(XmlAttrs attrs, std::vector<XmlNode> children = {}) {
    return XmlNode("CLocateInfo", std::move(attrs), std::move(children));
}
XmlNode Kernel(XmlAttrs attrs, std::vector<XmlNode> children = {}) {
    return XmlNode("CKernalInfo", std::move(attrs), std::move(children));
}
XmlNode Method(const char* number, std::vector<XmlNode> children = {}) {
    XmlAttrs attrs;
    // A null number leaves the attribute out altogether, which is how a test asks for a method
    // without a number.
    if (number) attrs.push_back({"nLocateMethod", number});
    return XmlNode("CLocateMethod", std::move(attrs), std::move(children));
}

}  // namespace

TEST(LocateInfo, ConstructionValues) {
    const CLocateInfo info;
    // These two switches start on, so they stay on only until an element is read: one that does
    // not name them switches them off.
    EXPECT_TRUE(info.bEraseStart);
    EXPECT_TRUE(info.bPostProcess);
    EXPECT_FALSE(info.bRemoveLineNoise);  // left open by the record: starts false
    EXPECT_EQ(info.nMaxWHRatio, 300);
    EXPECT_EQ(info.nSplitWHRatio, 2000);
    EXPECT_EQ(info.nLocateType, 0);
    const CKernalInfo kernel;
    // The constructor's 1 and the -1 values below are lost as soon as a kernel element is read,
    // since its missing attributes read as 0.
    EXPECT_EQ(kernel.kernalMainType, 1);
    EXPECT_EQ(kernel.nRecogType, -1);
    EXPECT_EQ(kernel.nRecogImgeType, -1);
    EXPECT_FALSE(kernel.bInit);
    EXPECT_EQ(CLocateMethod().nLocateMethod, -1);
    EXPECT_EQ(CCharRatio().charType, 1);
}

TEST(LocateInfo, ReadsEveryAttribute) {
    // The values differ from the constructor's wherever that matters: "bPostProcess" and
    // "bEraseStart" are given as 0 because both start on, so an attribute that was skipped would
    // be noticed.
    const CLocateInfo info = ReadOne<CLocateInfo>(Info({
        {"nNumType", "1"}, {"nMinElementNum", "2"}, {"nMaxElementNum", "-1"}, {"nMinWidth", "10"},
        {"nMaxWidth", "20"}, {"nMinHeight", "30"}, {"nMaxHeight", "40"}, {"nMinSpace", "5"},
        {"nMaxSpace", "6"}, {"nMinWHRatio", "50"}, {"nMaxWHRatio", "150"}, {"nSplitWHRatio", "180"},
        {"bSplit", "1"}, {"bWidth", "1"}, {"bHeight", "1"}, {"bSpace", "1"}, {"bPostProcess", "0"},
        {"bRemoveLineNoise", "1"}, {"bEraseStart", "0"}, {"bCheckSpace", "1"}, {"bAngleCorrection", "1"},
        {"bInpaintLine", "3"}, {"bCheckHeight", "2"}, {"nStandardHeight", "70"},
        {"bRemoveInValidLine", "1"}, {"nSmooth", "2"}, {"nLineType", "1"},
    }));
    EXPECT_EQ(info.nNumType, 1);
    EXPECT_EQ(info.nMinElementNum, 2);
    // A negative count is stored as it is and not raised to 0.
    EXPECT_EQ(info.nMaxElementNum, -1);
    EXPECT_EQ(info.nMinWidth, 10);
    EXPECT_EQ(info.nMaxWidth, 20);
    EXPECT_EQ(info.nMinHeight, 30);
    EXPECT_EQ(info.nMaxHeight, 40);
    EXPECT_EQ(info.nMinSpace, 5);
    EXPECT_EQ(info.nMaxSpace, 6);
    EXPECT_EQ(info.nMinWHRatio, 50);
    EXPECT_EQ(info.nMaxWHRatio, 150);
    EXPECT_EQ(info.nSplitWHRatio, 180);
    EXPECT_TRUE(info.bSplit && info.bWidth && info.bHeight && info.bSpace);
    EXPECT_FALSE(info.bPostProcess);
    EXPECT_TRUE(info.bRemoveLineNoise);
    EXPECT_FALSE(info.bEraseStart);
    EXPECT_TRUE(info.bCheckSpace);
    EXPECT_TRUE(info.bAngleCorrection);
    // In spite of the name this is a strength and not a switch: the 3 has to survive the read.
    EXPECT_EQ(info.bInpaintLine, 3);
    // The attribute is called "bCheckHeight" but is stored in nCheckHeight, again as a number.
    EXPECT_EQ(info.nCheckHeight, 2);
    EXPECT_EQ(info.nStandardHeight, 70);
    EXPECT_TRUE(info.bRemoveInValidLine);
    EXPECT_EQ(info.nSmooth, 2);
    EXPECT_EQ(info.nLineType, 1);
}

TEST(LocateInfo, BooleanAndPositiveForms) {
    // Non-zero switches, equals-1 switches and the two strengths that take positive values only.
    const struct {
        const char* text;
        bool nonZero, equalsOne;
        int positive;
    } cases[] = {{"1", true, true, 1}, {"2", true, false, 2}, {"-3", true, false, 0},
                 {"0", false, false, 0}, {"x", false, false, 0}, {"1x", true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XmlAttrs attrs;
        // All twelve attributes get the same text in one element; the checks below then sort them
        // into seven non-zero switches, three equals-1 switches and two strengths.
        for (const char* name : {"bSplit", "bWidth", "bHeight", "bSpace", "bPostProcess", "bRemoveLineNoise",
                                 "bEraseStart", "bCheckSpace", "bAngleCorrection", "bRemoveInValidLine",
                                 "bInpaintLine", "bCheckHeight"}) {
            attrs.push_back({name, c.text});
        }
        const CLocateInfo info = ReadOne<CLocateInfo>(Info(attrs));
        for (bool flag : {info.bSplit, info.bWidth, info.bHeight, info.bSpace, info.bPostProcess,
                          info.bRemoveLineNoise, info.bEraseStart}) {
            EXPECT_EQ(flag, c.nonZero);
        }
        for (bool flag : {info.bCheckSpace, info.bAngleCorrection, info.bRemoveInValidLine}) {
            EXPECT_EQ(flag, c.equalsOne);
        }
        // A negative strength becomes 0 and does not keep its sign: "-3" gives 0, while "2" stays
        // 2.
        EXPECT_EQ(info.bInpaintLine, c.positive);
        EXPECT_EQ(info.nCheckHeight, c.positive);
    }
}

TEST(LocateInfo, AnElementWithoutAttributesZeroesAllButSmoothAndLineType) {
    CLocateInfo before;
    before.nSmooth = 2;
    before.nLineType = 1;
    before.vecImageLightType = {4};
    // Null stands for leaving both attributes out. The cast is needed because a braced list mixing
    // a bare nullptr with string literals gives the loop no single element type.
    for (const char* low : {static_cast<const char*>(nullptr), "0", "-1"}) {
        XmlAttrs attrs;
        if (low) attrs = {{"nSmooth", low}, {"nLineType", low}};
        const CLocateInfo info = ReadOne<CLocateInfo>(Info(attrs), before);
        // The constructor's 300 and 2000 are overwritten with 0, so a template that gives a
        // "CLocateInfo" has to state its ratio limits.
        EXPECT_EQ(info.nMaxWHRatio, 0);
        EXPECT_EQ(info.nSplitWHRatio, 0);
        EXPECT_FALSE(info.bEraseStart);
        EXPECT_FALSE(info.bPostProcess);
        // A missing, zero or negative value leaves the earlier one in place, so a template cannot
        // set these two back to 0 once they hold a positive value.
        EXPECT_EQ(info.nSmooth, 2);
        EXPECT_EQ(info.nLineType, 1);
        EXPECT_EQ(info.vecImageLightType, (std::vector<int>{4}));  // no light-type child: kept
    }
}

TEST(LocateInfo, AMissingElementChangesNothing) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::EnterDoc(xml, {XmlNode("CKernalInfo")}));
    CLocateInfo info;
    info.vecCLocateMethod.resize(2);
    // The false answer goes with an untouched object: the constructor's 300 and the two methods
    // remain. An element that is present but empty would have cleared both.
    EXPECT_FALSE(info.Read(xml));
    EXPECT_EQ(info.nMaxWHRatio, 300);
    EXPECT_TRUE(info.bEraseStart);
    EXPECT_EQ(info.vecCLocateMethod.size(), 2u);
}

TEST(LocateInfo, LightTypesAndMethods) {
    CLocateInfo info;
    // A light type and three methods are there beforehand, to show that a list found in the
    // element replaces the old contents and is not added to them.
    info.vecImageLightType = {9};
    info.vecCLocateMethod.resize(3);
    info = ReadOne<CLocateInfo>(Info({}, {
        testsupport::LightTypes({1, 4}),
        Vec("vecCLocateMethod", {
            Method("3", {
                XmlNode("vecProcessImage"),
                Kernel({{"kernalMainType", "10"}, {"nKernalSubType", "2"}, {"nFilterType", "511"},
                        {"nFillingMethod", "1"}, {"strFilterPlus", " 0-9 "}, {"nRecogType", "1"},
                        {"nRecogImgeType", "2"}},
                       {Vec("vecCharRatio", {
                           XmlNode("CCharRatio", {{"charType", "2"}, {"nWHRatio", "55"}}),
                           XmlNode("CCharRatio", {{"charType", "10"}, {"nWHRatio", "30"}, {"strChars", "-/"}}),
                       })}),
            }),
            Method(nullptr),  // no number, no kernel
        }),
    }), info);
    EXPECT_EQ(info.vecImageLightType, (std::vector<int>{1, 4}));
    // Two and not five: the three earlier methods are gone.
    ASSERT_EQ(info.vecCLocateMethod.size(), 2u);
    const CLocateMethod& first = info.vecCLocateMethod[0];
    EXPECT_EQ(first.nLocateMethod, 3);
    EXPECT_TRUE(first.bHasKernal);
    EXPECT_EQ(first.kernalInfo.kernalMainType, 10);
    EXPECT_EQ(first.kernalInfo.nKernalSubType, 2);
    EXPECT_EQ(first.kernalInfo.nFilterType, 511);
    EXPECT_EQ(first.kernalInfo.nFillingMethod, 1);
    // The spaces around the text are part of the value and are not trimmed.
    EXPECT_EQ(first.kernalInfo.strFilterPlus, L" 0-9 ");
    EXPECT_EQ(first.kernalInfo.nRecogType, 1);
    EXPECT_EQ(first.kernalInfo.nRecogImgeType, 2);
    ASSERT_EQ(first.kernalInfo.vecCharRatio.size(), 2u);
    EXPECT_EQ(first.kernalInfo.vecCharRatio[0].charType, 2);
    EXPECT_EQ(first.kernalInfo.vecCharRatio[0].nWHRatio, 55);
    EXPECT_EQ(first.kernalInfo.vecCharRatio[1].charType, 10);
    EXPECT_EQ(first.kernalInfo.vecCharRatio[1].strChars, L"-/");
    // The second method reads its number as 0 and, through the working method, keeps the first
    // method's kernel while saying it has none.
    const CLocateMethod& second = info.vecCLocateMethod[1];
    EXPECT_EQ(second.nLocateMethod, 0);
    // Code that uses a method's kernel has to test bHasKernal first. The kernel fields alone look
    // valid here, although they belong to the method before.
    EXPECT_FALSE(second.bHasKernal);
    EXPECT_EQ(second.kernalInfo.kernalMainType, 10);
    EXPECT_EQ(second.kernalInfo.vecCharRatio.size(), 2u);

    // An element without a method list empties the methods.
    info = ReadOne<CLocateInfo>(Info({}), info);
    EXPECT_TRUE(info.vecCLocateMethod.empty());
    // The two lists behave differently under the same empty element: the light types stay as they
    // were while the methods are cleared.
    EXPECT_EQ(info.vecImageLightType, (std::vector<int>{1, 4}));
}

TEST(LocateInfo, KernelListsKeepTheirContentsWithoutContainer) {
    CMarkup xml;
    // The element "other" comes first, so the kernel list is not the first thing at the reading
    // position and has to be searched for.
    ASSERT_TRUE(testsupport::EnterDoc(xml, {
        XmlNode("other"),
        Vec("vecKernal", {Kernel({{"nKernalSubType", "7"}}, {Vec("vecCharRatio", {XmlNode("CCharRatio")})}),
                          Kernel({{"kernalMainType", "4"}})}),
    }));
    std::vector<CKernalInfo> kernels(3);
    std::vector<CCharRatio> ratios(2);
    // There is no ratio list at this level; the one in the document sits inside a kernel. The read
    // answers false and leaves both entries alone.
    EXPECT_FALSE(CCharRatio::ReadAll(xml, ratios));
    EXPECT_EQ(ratios.size(), 2u);
    ASSERT_TRUE(CKernalInfo::ReadAllKernalInfo(xml, kernels));
    // The three entries from before are replaced by the two in the file.
    ASSERT_EQ(kernels.size(), 2u);
    EXPECT_EQ(kernels[0].kernalMainType, 0);  // missing: 0, not the constructor's 1
    EXPECT_EQ(kernels[0].nKernalSubType, 7);
    ASSERT_EQ(kernels[0].vecCharRatio.size(), 1u);
    // As with the kernel's main type, a missing attribute gives 0 and not the constructor's 1.
    EXPECT_EQ(kernels[0].vecCharRatio[0].charType, 0);
    EXPECT_EQ(kernels[1].kernalMainType, 4);
    EXPECT_EQ(kernels[1].nRecogType, 0);
    EXPECT_TRUE(kernels[1].vecCharRatio.empty());  // a kernel's ratios never carry over
    // The first read has moved past the list, so a second one finds no further container. It
    // answers false and keeps the two kernels and does not empty them.
    EXPECT_FALSE(CKernalInfo::ReadAllKernalInfo(xml, kernels));
    EXPECT_EQ(kernels.size(), 2u);
}

TEST(LocateInfo, ConvertScalesSizesBySide) {
    // Sizes are given in ten-thousandths of a side. The two sides differ so that scaling by the
    // wrong one shows: 155 gives 155 x 2000 / 10000 = 31 by the height but 15 by the width.
    const int width = 1000, height = 2000;
    for (int locateType : {0, 1}) {
        SCOPED_TRACE(locateType);
        CLocateInfo info;
        info.SetLocateType(locateType);
        info.nMinWidth = 150;       // by the width
        info.nMaxWidth = -15;       // truncated towards zero
        info.nMinHeight = 155;      // by the height
        info.nMaxHeight = 4999;
        info.nStandardHeight = 25;
        info.nMinSpace = 100;       // by the height when stacked, else by the width
        info.nMaxSpace = 333;
        info.nMinWHRatio = 40;      // ratios, counts and strengths stay
        info.nMaxWHRatio = 160;
        info.nMinElementNum = 3;
        info.bInpaintLine = 7;
        info.vecCLocateMethod.resize(1);
        // Gives Convert a method with a processing step to go through; the checks below look only
        // at the sizes of the info itself.
        info.vecCLocateMethod[0].vecProcessImage.resize(1);
        EXPECT_EQ(info.Convert(width, height), 1);
        EXPECT_EQ(info.nMinWidth, 15);
        // -15 x 1000 / 10000 is -1.5 and becomes -1; rounding down would give -2.
        EXPECT_EQ(info.nMaxWidth, -1);
        EXPECT_EQ(info.nMinHeight, 31);
        // 4999 x 2000 / 10000 is 999.8, and the fraction is cut off, not rounded.
        EXPECT_EQ(info.nMaxHeight, 999);
        EXPECT_EQ(info.nStandardHeight, 5);
        EXPECT_EQ(info.nMinSpace, locateType == 1 ? 20 : 10);
        // 333 gives 66.6 by the height and 33.3 by the width, both cut to whole pixels. The locate
        // type must be set before Convert, because it decides which side the spaces use.
        EXPECT_EQ(info.nMaxSpace, locateType == 1 ? 66 : 33);
        EXPECT_EQ(info.nMinWHRatio, 40);
        EXPECT_EQ(info.nMaxWHRatio, 160);
        EXPECT_EQ(info.nMinElementNum, 3);
        EXPECT_EQ(info.bInpaintLine, 7);
    }
}

TEST(LocateInfo, SetLocateTypeAcceptsOnlyZeroAndOne) {
    const struct {
        int type, stored;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        CLocateInfo info;
        // Starting from 1 shows that a type outside the range is stored as 0 and does not simply
        // leave the old value standing.
        info.nLocateType = 1;
        // The answer is 1 for 2 and -1 as well, so a caller that needs to know whether its type
        // was accepted has to look at nLocateType.
        EXPECT_EQ(info.SetLocateType(c.type), 1);
        EXPECT_EQ(info.nLocateType, c.stored) << c.type;
    }
}
