// Reading the lines of a region: the order of the two passes, dropping and shifting lines that
// cannot be read, the order of recognition items, and the deep-learning attribute.
#include <gtest/gtest.h>

#include <map>

#include "DeepLineReader.h"
#include "FlowFixture.h"
#include "FlowSteps.h"
#include "LogSupport.h"
#include "OutsideLibraries.h"
#include "foundation/module/SharedLibrary.h"
#include "kernel/engines/Tesseract400.h"
#include "kernel/flow/LineProcess.h"
#include "tools/render/GlyphRender.h"

namespace {

using flowtest::Results;
using flowtest::Text;
using namespace libRURuzuKernal;

using Printed = std::map<int64_t, std::wstring>;

// How many times characters were read (the recogniser's timing lines in the log).
int CharacterReadings(const testsupport::ScopedTimingLog& log) {
    const std::string text = log.Content();
    int n = 0;
    for (size_t at = text.find("CRecog::RecogAllChar:"); at != std::string::npos;
         at = text.find("CRecog::RecogAllChar:", at + 1))
        ++n;
    return n;
}

// A whole-line item of the grey line cut: the deep-learning recogniser first (which does not serve
// the attribute 4144959), then the line reader (which serves every attribute).
CRegionRecogInfo WholeLineItem(int order = 1, int mainID = -1) {
    CRegionRecogInfo item;
    item.nKernelType = 1;
    item.nProcessOrder = order;
    item.nMaxElementNum = -1;
    item.vecProcessImage = {testsupport::GreyStep()};
    CRegionKernalInfo deep = testsupport::DeepLineReader::Kernel();
    deep.nMainID = mainID;
    CRegionKernalInfo lines = deep;
    lines.kernalMainType = 4;
    lines.nKernalSubType = 1;  // Latin script
    lines.vecDLKernalInfo[0].nRecogImgeType = 0;
    item.vecRegionKernal = {deep, lines};
    return item;
}

CLine Line(int index, bool exist, const tagRECT& rect, bool startOffset = false, bool endOffset = false) {
    CLine line;
    line.nIndex = index;
    line.bExist = exist;
    line.bNeedRecog = true;
    line.bStartOffset = startOffset;
    line.bEndOffset = endOffset;
    line.rcLine = rect;
    line.recogInfo.nKernelType = 0;  // located characters read one by one
    line.recogInfo.nProcessOrder = 1;
    line.recogInfo.vecKernal = {flowtest::ZoneReader::Kernel()};
    // The characters are located for real: the card's colour band turned grey, then binarised,
    // then its connected components taken as characters of the printed lines' size.
    CLocateInfo& locate = line.recogInfo.locateInfo;
    locate.nMinElementNum = 1;
    locate.nMaxElementNum = 40;
    locate.nMinWidth = 2;
    locate.nMaxWidth = 30;
    locate.nMinHeight = 8;
    locate.nMaxHeight = 30;
    locate.nMinSpace = -3;
    locate.nMaxSpace = 40;
    locate.nMinWHRatio = 5;
    locate.nMaxWHRatio = 300;
    CLocateMethod components;
    components.nLocateMethod = 1;
    components.vecProcessImage = {testsupport::GreyStep(), testsupport::BinariseStep()};
    locate.vecCLocateMethod = {components};
    return line;
}

tagRECT Band(int64_t top) { return {20, top, 380, top + 30}; }

// A white card with three lines printed in OCR-B, read through the recognition kernel with the
// zone dictionary; the timing log counts the character readings.
struct LineFixture : ::testing::Test {
    flowtest::ZoneReader zone;
    testsupport::ScopedTimingLog log{zone.Directory()};
    Printed printed = {{40, L"NAME"}, {100, L"ADDRESS"}, {160, L"DATE"}};
    CRawImage card;
    CLineProcess process;
    std::vector<CAnchor> anchors;

    void SetUp() override {
        if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B not installed";
        Print();
        process.SetFullImage(card);
    }

    // Renders the printed lines onto a white card, each in the band at its top.
    void Print() {
        card.Init(400, 250, 24, 300);
        card.Invert(nullptr, tagRECT());
        auto font = render::Font::Open(render::OcrBFontPath());
        ASSERT_TRUE(font);
        render::LineOptions options;
        options.pixelSize = 24;
        options.margin = 2;
        for (const auto& [top, text] : printed) {
            render::RenderedLine line;
            ASSERT_TRUE(render::RenderLine(*font, std::u32string(text.begin(), text.end()), options, line));
            CRawImage colour;
            line.image.GrayToTrueColor(&colour);
            card.Paste(&colour, {30, top});
        }
    }

    static std::vector<std::wstring> Texts(const CRegion& region) {
        std::vector<std::wstring> texts;
        for (const CLine& line : region.vecLine)
            texts.push_back(Text(line.recogInfo.vecResult));
        return texts;
    }
};

TEST_F(LineFixture, AMissingOptionalLineIsDroppedAndTheOthersReadTheirOwnLines) {
    // Template: NAME (anchored to the region's start), an optional ALIAS, ADDRESS, DATE.  Locating
    // found three lines and gave them to the first three template lines.
    CRegion region;
    region.vecLine = {Line(0, true, Band(40), true), Line(1, false, Band(100)), Line(2, true, Band(160)),
                      Line(3, true, tagRECT{})};
    region.locateLine.locateInfo.vecRect = {Band(40), Band(100), Band(160), tagRECT{}};
    region.locateLine.locateInfo.nMinElementNum = 3;
    EXPECT_EQ(process.ProcessAllLine(region, anchors), 0);
    ASSERT_EQ(region.vecLine.size(), 3u);
    EXPECT_EQ(region.vecLine[1].nIndex, 2);
    EXPECT_EQ(Texts(region), (std::vector<std::wstring>{L"NAME", L"ADDRESS", L"DATE"}));
    ASSERT_EQ(region.locateLine.locateInfo.vecRect.size(), 3u);
    EXPECT_EQ(region.locateLine.locateInfo.vecRect[2].top, 160);
    EXPECT_EQ(CharacterReadings(log), 3);  // each printed line is read once, the start line by the forward pass
}

TEST_F(LineFixture, LocatingOneLineOffIsRepairedFromTheEnd) {
    // A spurious band at the top pushed every line one down; the optional last line takes the
    // surplus when the lines shift back.
    CRegion region;
    region.vecLine = {Line(0, true, Band(0)), Line(1, true, Band(40)), Line(2, true, Band(100)),
                      Line(3, false, Band(160), false, true)};
    region.locateLine.locateInfo.vecRect = {Band(0), Band(40), Band(100), Band(160)};
    region.locateLine.locateInfo.nMinElementNum = 3;
    process.ProcessAllLine(region, anchors);
    // The backward pass stops at once at the optional last line.  The forward pass finds no
    // characters in the top band: every line takes the band of the line after it and the
    // optional line, which the surplus band pushed out, is removed.
    ASSERT_EQ(region.vecLine.size(), 3u);
    EXPECT_EQ(Texts(region), (std::vector<std::wstring>{L"NAME", L"ADDRESS", L"DATE"}));
}

TEST_F(LineFixture, MandatoryLinesShiftWithoutRemovingAndTheMinimumKeepsEveryLine) {
    CRegion region;
    region.vecLine = {Line(0, true, Band(0), false, true), Line(1, true, Band(40)), Line(2, true, Band(100))};
    region.locateLine.locateInfo.vecRect = {Band(0), Band(40), Band(100)};
    region.locateLine.locateInfo.nMinElementNum = 2;
    // Backward: lines 2 and 1 are read; line 0 fails and, with 3 lines above the minimum 2,
    // shifts backwards: there is nothing before it, so nothing is removed.  The forward pass ends
    // at once at line 0 (bEndOffset).
    process.ProcessAllLine(region, anchors);
    EXPECT_EQ(region.vecLine.size(), 3u);
    EXPECT_EQ(region.locateLine.locateInfo.vecRect.size(), 3u);

    CRegion kept;
    kept.vecLine = {Line(0, true, Band(0)), Line(1, false, Band(40)), Line(2, true, Band(100))};
    kept.locateLine.locateInfo.vecRect = {Band(0), Band(40), Band(100)};
    kept.locateLine.locateInfo.nMinElementNum = 3;  // as many as there are lines: never drop
    CAnchor anchor;
    anchor.nIndex = 0;
    anchors = {anchor};
    CLocateAnchor rule;
    rule.nAnchorIndex = 0;
    rule.anchorType = 3;
    kept.vecLine[0].vecCLocateAnchor = {rule};
    process.ProcessAllLine(kept, anchors);
    EXPECT_EQ(kept.vecLine.size(), 3u);
    EXPECT_TRUE(anchors[0].bEnable);  // the unreadable line still positions its anchors
    EXPECT_EQ(anchors[0].anchorPos, 0);
}

TEST_F(LineFixture, ForwardDropWithOnlyMandatoryLinesShiftsEveryFollowingRectangle) {
    CRegion region;
    region.vecLine = {Line(0, true, Band(0), true), Line(1, true, Band(40)), Line(2, true, Band(100)),
                      Line(3, true, Band(160))};
    region.locateLine.locateInfo.vecRect = {Band(0), Band(40), Band(100), Band(160)};
    region.locateLine.locateInfo.nMinElementNum = 1;
    printed.erase(40);  // nothing printed at 40 either
    Print();
    process.SetFullImage(card);
    process.ProcessAllLine(region, anchors);
    // Backward: 3 and 2 are read; 1 fails and takes line 0's band.  Forward: line 0 fails and
    // every following line takes the band after it; with no optional line nothing is removed and
    // the last line keeps its own band as well.
    ASSERT_EQ(region.vecLine.size(), 4u);
    EXPECT_EQ(region.locateLine.locateInfo.vecRect.size(), 4u);
    EXPECT_EQ(region.vecLine[0].rcLine.top, 0);
    EXPECT_EQ(region.vecLine[1].rcLine.top, 100);
    EXPECT_EQ(region.vecLine[2].rcLine.top, 160);
    EXPECT_EQ(region.vecLine[3].rcLine.top, 160);
}

TEST_F(LineFixture, ItemsAreReadByProcessOrderAndTheAttributeRules) {
    CRegion region;
    CLine line = Line(0, true, Band(40));
    line.vecRegionRecogInfo = {WholeLineItem(5), WholeLineItem(3)};
    line.recogInfo.nKernelType = 0;
    line.recogInfo.nProcessOrder = 5;
    region.vecLine = {line};
    region.locateLine.locateInfo.vecRect = {Band(40)};
    testsupport::DeepLineReader deep(zone.Directory());
    deep.Script(L"DEEP");
    // The line reader over its stand-in library, which reads every line as "NAME".
    const std::string library = testsupport::StubFolder("linereader") + CTesseract400::kLibraryName;
    SetKernalEngine(4, std::make_unique<CTesseract400>(library));
    CSharedLibrary lineStub;
    ASSERT_TRUE(lineStub.Open(library, true)) << lineStub.Error();
    void (*script)(const uint16_t*, const uint16_t*, int) = nullptr;
    void (*reset)() = nullptr;
    ASSERT_TRUE(lineStub.Bind("LineStubScript", script) && lineStub.Bind("LineStubReset", reset));
    reset();
    const uint16_t codes[] = {'N', 'A', 'M', 'E'};
    const uint16_t boxes[] = {0, 0, 10, 20, 12, 0, 22, 20, 24, 0, 34, 20, 36, 0, 46, 20};
    script(codes, boxes, 4);
    EXPECT_EQ(process.Process(region, 0, anchors), 0);
    // Both items of order 5 are read; the order-3 item is not, since something was read.
    EXPECT_TRUE(region.vecLine[0].vecRegionRecogInfo[0].m_bDone);
    EXPECT_FALSE(region.vecLine[0].vecRegionRecogInfo[1].m_bDone);
    EXPECT_EQ(CharacterReadings(log), 1);
    EXPECT_EQ(Text(region.vecLine[0].recogInfo.vecResult), L"NAME");
    EXPECT_TRUE(region.vecLine[0].m_bRecognized);
    // An empty map reads with 4144959: the line reader read the line, the deep-learning
    // recogniser was not asked.
    const CRegionRecogInfo& whole = region.vecLine[0].vecRegionRecogInfo[0];
    ASSERT_FALSE(whole.vecKernalIndex.empty());
    EXPECT_EQ(whole.vecKernalIndex[0].nMainType, 4);
    EXPECT_EQ(Text(whole.vecResult), L"NAME");
    EXPECT_EQ(deep.Lines(), 0);

    // A map entry of 5 for the item's kernel is not accepted: nothing is read.
    CRegion mapped;
    mapped.vecLine = {Line(0, true, Band(40))};
    mapped.vecLine[0].vecRegionRecogInfo = {WholeLineItem(1, 7)};
    mapped.vecLine[0].recogInfo.nKernelType = -1;  // no character reading
    mapped.locateLine.locateInfo.vecRect = {Band(40)};
    process.SetDLRecogAttribute({{7, 5}}, 0);
    EXPECT_EQ(process.Process(mapped, 0, anchors), 0);
    EXPECT_FALSE(mapped.vecLine[0].vecRegionRecogInfo[0].m_bDone);
    process.SetDLRecogAttribute({{7, 1}}, 0);
    EXPECT_EQ(process.Process(mapped, 0, anchors), 0);
    EXPECT_TRUE(mapped.vecLine[0].vecRegionRecogInfo[0].m_bDone);  // 1 reads as 4144959
    EXPECT_EQ(mapped.vecLine[0].vecRegionRecogInfo[0].vecKernalIndex[0].nMainType, 4);
    // 2 is served by the deep-learning recogniser, which then reads first.
    CRegion served;
    served.vecLine = {Line(0, true, Band(40))};
    served.vecLine[0].vecRegionRecogInfo = {WholeLineItem(1, 7)};
    served.vecLine[0].recogInfo.nKernelType = -1;
    served.locateLine.locateInfo.vecRect = {Band(40)};
    process.SetDLRecogAttribute({{7, 2}}, 0);
    EXPECT_EQ(process.Process(served, 0, anchors), 0);
    EXPECT_EQ(Text(served.vecLine[0].vecRegionRecogInfo[0].vecResult), L"DEEP");
    EXPECT_EQ(served.vecLine[0].vecRegionRecogInfo[0].vecKernalIndex[0].nMainType, 5);
    EXPECT_EQ(deep.Lines(), 1);
    ResetKernal();
    reset();
}

TEST_F(LineFixture, LinesThatAreNotReadOrEmptyOrFailToLocate) {
    CRegion region;
    region.vecLine = {Line(0, true, Band(200)), Line(1, true, tagRECT{5, 5, 5, 40})};
    region.vecLine[0].bNeedRecog = false;
    region.locateLine.locateInfo.vecRect = {Band(200), tagRECT{}};
    EXPECT_EQ(process.Process(region, 0, anchors), 0);
    EXPECT_EQ(CharacterReadings(log), 0);
    EXPECT_EQ(process.Process(region, 1, anchors), 2);
    // A character item whose locating fails as the last item answers 3.
    region.vecLine[0].bNeedRecog = true;
    EXPECT_EQ(process.Process(region, 0, anchors), 3);
    EXPECT_EQ(process.ConfirmLineAnchor(region, 5, anchors), 1);
}

}  // namespace
