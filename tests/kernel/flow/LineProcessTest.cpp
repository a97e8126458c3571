// Reading the lines of a region: the order of the two passes, dropping and shifting lines that
// cannot be read, the order of recognition items, and the deep-learning attribute.
#include <gtest/gtest.h>

#include <map>

#include "FlowSteps.h"
#include "FlowFixture.h"
#include "kernel/flow/LineProcess.h"
#include "tools/render/GlyphRender.h"

namespace {

using flowtest::Results;
using flowtest::Text;
using namespace libRURuzuKernal;

using Printed = std::map<int64_t, std::wstring>;

// Reads a line when its rectangle is one of the printed lines (keyed by top), otherwise fails;
// counts the readings per top.
class PrintedLinesReader : public RecogReader {
public:
    Printed printed;
    std::map<int64_t, int> calls;
    std::vector<int> attributes;
    int RecogRegionWithDL(CRegionRecogInfo& item, int attribute) override {
        attributes.push_back(attribute);
        ++calls[item.rcItem.top];
        const auto found = printed.find(item.rcItem.top);
        if (found == printed.end() || item.imgColour.IsEmpty()) return 2;
        item.vecResult = Results(found->second, item.rcItem.left, item.rcItem.top);
        return 0;
    }
    int RecogAllChar(CRecogInfo& item, bool) override {
        ++calls[item.locateInfo.rcLocate.top];
        const auto found = printed.find(item.locateInfo.rcLocate.top);
        if (found == printed.end()) return 1;
        item.vecResult = Results(found->second, item.locateInfo.rcLocate.left, item.locateInfo.rcLocate.top);
        return 0;
    }
};

CRegionRecogInfo WholeLineItem(int order = 1, int mainID = -1) {
    CRegionRecogInfo item;
    item.nKernelType = 1;
    item.nProcessOrder = order;
    CRegionKernalInfo kernel;
    kernel.nMainID = mainID;
    item.vecRegionKernal = {kernel};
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

struct LineFixture : ::testing::Test {
    flowtest::FlowPortsGuard guard;
    std::shared_ptr<PrintedLinesReader> reader = std::make_shared<PrintedLinesReader>();
    CRawImage card;
    CLineProcess process;
    std::vector<CAnchor> anchors;

    LineFixture() {
        // Printed on the card: three lines at tops 40, 100 and 160.
        reader->printed = {{40, L"NAME"}, {100, L"ADDRESS"}, {160, L"DATE"}};
        Print();
        SetFlowPorts({reader, nullptr});
        process.SetFullImage(card);
    }

    // Renders the reader's printed lines onto a white card, each in the band at its top.
    void Print() {
        card.Init(400, 250, 24, 300);
        card.Invert(nullptr, tagRECT());
        auto font = render::Font::Open(render::DejaVuSansPath());
        ASSERT_TRUE(font);
        render::LineOptions options;
        options.pixelSize = 20;
        options.margin = 2;
        for (const auto& [top, text] : reader->printed) {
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
    EXPECT_EQ(reader->calls[40], 1);  // the start line is read once, by the forward pass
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
    reader->printed.erase(40);  // nothing printed at 40 either
    Print();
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
    int charReads = 0;
    class Both : public PrintedLinesReader {
    public:
        int* chars = nullptr;
        int RecogAllChar(CRecogInfo& item, bool) override {
            ++*chars;
            item.vecResult = Results(L"CHARS");
            return 0;
        }
    };
    auto both = std::make_shared<Both>();
    both->printed = reader->printed;
    both->chars = &charReads;
    SetFlowPorts({both, nullptr});
    EXPECT_EQ(process.Process(region, 0, anchors), 0);
    // Both items of order 5 are read; the order-3 item is not, since something was read.
    EXPECT_TRUE(region.vecLine[0].vecRegionRecogInfo[0].m_bDone);
    EXPECT_FALSE(region.vecLine[0].vecRegionRecogInfo[1].m_bDone);
    EXPECT_EQ(charReads, 1);
    EXPECT_TRUE(region.vecLine[0].m_bRecognized);
    EXPECT_EQ(both->attributes, std::vector<int>{4144959});  // an empty map reads with 4144959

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
}

TEST_F(LineFixture, LinesThatAreNotReadOrEmptyOrFailToLocate) {
    CRegion region;
    region.vecLine = {Line(0, true, Band(200)), Line(1, true, tagRECT{5, 5, 5, 40})};
    region.vecLine[0].bNeedRecog = false;
    region.locateLine.locateInfo.vecRect = {Band(200), tagRECT{}};
    EXPECT_EQ(process.Process(region, 0, anchors), 0);
    EXPECT_EQ(reader->calls.size(), 0u);
    EXPECT_EQ(process.Process(region, 1, anchors), 2);
    // A character item whose locating fails as the last item answers 3.
    region.vecLine[0].bNeedRecog = true;
    EXPECT_EQ(process.Process(region, 0, anchors), 3);
    EXPECT_EQ(process.ConfirmLineAnchor(region, 5, anchors), 1);
}

}  // namespace
