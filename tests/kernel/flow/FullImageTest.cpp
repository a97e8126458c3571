// The per-template driver end to end: a generated one-region, one-line, one-unit template over a
// synthetic card with a rendered text line, located for real and read through the recognition
// kernel's deep-learning recogniser (over its scripted stand-in library), plus the aspect check,
// the head image, repeated passes and re-anchoring on a reference line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DeepLineReader.h"
#include "FlowFixture.h"
#include "FlowSteps.h"
#include "SyntheticCard.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "kernel/flow/FullImage.h"
#include "tools/render/GlyphRender.h"

namespace {

using flowtest::Results;
using flowtest::Text;
using namespace libRURuzuKernal;
using testsupport::Vec;
using testsupport::XmlNode;

constexpr int kCardWidth = 1000, kCardHeight = 700;

// A synthetic grey card filling the image, with one rendered text line printed on it (ink laid
// over the card) whose ink box is remembered.
struct Card {
    CRawImage image;
    tagRECT line;  // the rendered line's ink, in card pixels
};

Card MakeCard(int width = kCardWidth, int height = kCardHeight) {
    Card card;
    const double corners[4][2] = {{0, 0}, {width - 1.0, 0}, {0, height - 1.0}, {width - 1.0, height - 1.0}};
    card.image = testsupport::RenderCardPhoto(width, height, 24, width, height, corners);
    auto font = render::Font::Open(render::DejaVuSansPath());
    render::RenderedLine rendered;
    render::LineOptions options;
    options.pixelSize = 40;
    EXPECT_TRUE(font && render::RenderLine(*font, render::FromUtf8("CARDIVEX 2026"), options, rendered));
    for (int y = 0; y < rendered.image.m_nHeight; ++y)
        for (int x = 0; x < rendered.image.m_nWidth; ++x) {
            unsigned char* p = card.image.m_ppRows[320 + y] + (120 + x) * 3;
            const unsigned char ink = rendered.image.m_ppRows[y][x];
            for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], ink);
        }
    card.line = {INT64_MAX, INT64_MAX, 0, 0};
    for (const render::InkBox& box : rendered.boxes) {
        if (box.Empty()) continue;
        card.line.left = std::min<int64_t>(card.line.left, 120 + box.left);
        card.line.top = std::min<int64_t>(card.line.top, 320 + box.top);
        card.line.right = std::max<int64_t>(card.line.right, 120 + box.right);
        card.line.bottom = std::max<int64_t>(card.line.bottom, 320 + box.bottom);
    }
    return card;
}

// Dark pixels of packed 3-byte pixels.
int DarkPixels(const std::vector<unsigned char>& pixels) {
    int dark = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) dark += pixels[i] < 128;
    return dark;
}

XmlNode Rule(int anchor, int side, int distance) {
    return XmlNode("CAnchorLocateInfo", {{"nAnchorIndex", std::to_string(anchor)},
                                         {"nDisToAnchor", std::to_string(distance)},
                                         {"anchorType", std::to_string(side)}});
}

// Region type 1 around the text line: its left side hangs on anchor 0 (the card's left edge,
// positioned when the aspect check passes), the other sides are fixed defaults of anchor 1.  A
// photo region of type 0 is built from defaults alone.
XmlNode TemplateFile(int imageSizeType) {
    XmlNode textRegion("CRegion", {{"nIndex", "0"}, {"nRegionType", "1"}, {"nProcessOrder", "1"}},
                       {testsupport::LightTypes({1}),
                        XmlNode("CLocateRegion", {},
                                {testsupport::Rect({{"Left", "1000"}, {"Top", "4000"}, {"Right", "9000"}, {"Bottom", "6000"}}),
                                 Vec("vecAnchorLocateInfo", {Rule(0, 1, 500), Rule(1, 2, 9500), Rule(1, 3, 3714),
                                                             Rule(1, 4, 6285)})}),
                        Vec("vecLine", {XmlNode("CLine", {{"nIndex", "0"}, {"bExist", "1"}, {"bNeedRecog", "1"}},
                                                {XmlNode("vecRecogInfo", {},
                                                         {XmlNode("vecRegionRecogInfo", {{"nProcessOrder", "1"}},
                                                                  {XmlNode("CRegionRecogInfo", {{"nKernelType", "1"}, {"nMaxElementNum", "-1"}},
                                                                           {Vec("vecRegionKernal",
                                                                                {XmlNode("CRegionKernalInfo",
                                                                                         {{"kernalMainType", "5"},
                                                                                          {"nMainID", "7"},
                                                                                          {"nRecogType", "0"}})})})})}),
                                                 Vec("vecRecogUnit", {XmlNode("CRecogUnit", {{"nIndex", "1"}})})})})});
    XmlNode photoRegion("CRegion", {{"nIndex", "1"}, {"nRegionType", "0"}, {"nProcessOrder", "0"}},
                        {testsupport::LightTypes({1}),
                         XmlNode("CLocateRegion", {},
                                 {testsupport::Rect({{"Left", "7500"}, {"Top", "1000"}, {"Right", "9000"}, {"Bottom", "2500"}}),
                                  Vec("vecAnchorLocateInfo", {Rule(1, 1, 7000), Rule(1, 2, 9500), Rule(1, 3, 500),
                                                              Rule(1, 4, 3000)})})});
    return testsupport::Root({XmlNode(
        "CRURuzuTemplate", {{"nMainDocumentID", "7"}, {"imageSizeType", std::to_string(imageSizeType)}},
        {Vec("vecRegion", {textRegion, photoRegion}),
         Vec("vecAnchor", {XmlNode("CAnchor", {{"nIndex", "0"}, {"anchorType", "1"}, {"nMinPos", "-1"}, {"nMaxPos", "-1"}}),
                           XmlNode("CAnchor", {{"nIndex", "1"}, {"anchorType", "0"}, {"nMinPos", "-1"}, {"nMaxPos", "-1"}})}),
         Vec("vecOutPutResult", {XmlNode("COutPutResult", {{"nIndex", "1"}})})})});
}

// The text region's line: the text-line detector's quadrilaterals when the flow was given any,
// else the grey-level row search; 20 to 70 pixels high (of the card's 700), at least 40 wide (of
// its 1000).
void LocateTheTextLine(CRURuzuTemplate& tmpl) {
    for (CRegion& region : tmpl.vecRegion) {
        if (region.nRegionType != 1) continue;
        testsupport::LocateLinesByGreyRows(region.locateLine, 286, 1000, 400, true);
        for (CLine& line : region.vecLine) line.bStartOffset = true;
    }
}

// The template, its text line read by the deep-learning recogniser's model "line".
CRURuzuTemplate LoadTemplate(const std::string& dir, int imageSizeType = 1) {
    const std::wstring path = testsupport::WriteXmlFile(dir, "card7.xml", TemplateFile(imageSizeType));
    CRURuzuTemplate tmpl;
    EXPECT_EQ(tmpl.LoadSingleTemplate(path.c_str()), 0);
    LocateTheTextLine(tmpl);
    for (CRegion& region : tmpl.vecRegion)
        for (CLine& line : region.vecLine)
            for (CRegionRecogInfo& item : line.vecRegionRecogInfo)
                for (CRegionKernalInfo& kernel : item.vecRegionKernal) testsupport::DeepLineReader::ReadWithTheModel(kernel);
    return tmpl;
}

const CLine& TextLine(const CRURuzuTemplate& tmpl) {
    for (const CRegion& region : tmpl.vecRegion)
        if (region.nRegionType == 1) return region.vecLine.at(0);
    throw std::runtime_error("no text region");
}

// The detector's quadrilateral around the card's rendered line, 4 pixels out.
std::vector<std::vector<tagPOINT>> QuadAround(const tagRECT& ink) {
    const tagRECT r{ink.left - 4, ink.top - 4, ink.right + 4, ink.bottom + 4};
    return {{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
}

// The located line holds the rendered ink with a few rows to spare at most above and below, and
// no more than a character of the 40-pixel print at either end.
void ExpectAroundTheInk(const tagRECT& line, const tagRECT& ink) {
    EXPECT_LE(line.left, ink.left);
    EXPECT_GE(line.left, ink.left - 40);
    EXPECT_LE(line.top, ink.top);
    EXPECT_GE(line.top, ink.top - 8);
    EXPECT_GE(line.right, ink.right);
    EXPECT_LE(line.right, ink.right + 40);
    EXPECT_GE(line.bottom, ink.bottom);
    EXPECT_LE(line.bottom, ink.bottom + 8);
}

const CRecogUnit& Unit(const CRURuzuTemplate& tmpl) {
    for (const CRegion& region : tmpl.vecRegion)
        if (region.nRegionType == 1) return region.vecLine.at(0).vecRecogUnit.at(0);
    throw std::runtime_error("no text region");
}

// The card's line reads "CARDIVEX 2026" through the recognition kernel's deep-learning recogniser
// (main identifier 7 read with attribute 2, which that recogniser serves).
struct FlowFixture : ::testing::Test {
    flowtest::FlowPortsGuard guard;
    const std::string dir = testsupport::TempDir() + "/";
    testsupport::DeepLineReader reader{dir};
    Card card = MakeCard();
    FlowImageSet images;

    FlowFixture() {
        reader.Script(L"CARDIVEX 2026");
        images = {FlowImageEntry{1, &card.image}};
    }
    CRURuzuTemplate LoadTemplate(int imageSizeType = 1) { return ::LoadTemplate(dir, imageSizeType); }
    // Main identifier 7 reads with attribute 2.
    static void WithAttribute(CFullImage& flow) { flow.SetDLRecogAttribute({{7, 2}}, 0); }
};

TEST_F(FlowFixture, OneRegionOneLineOneUnitIsReadThroughTheReader) {
    CRURuzuTemplate tmpl = LoadTemplate();
    ASSERT_EQ(tmpl.vecRegion.size(), 2u);
    CFullImage flow;
    WithAttribute(flow);
    flow.SetCurrentRegionType({0, 1});
    EXPECT_EQ(flow.Process(tmpl, images), 0);
    EXPECT_TRUE(flow.m_regionProcess.m_bRatioMatched);
    // One line read: the cut of the located line, holding the rendered ink.
    EXPECT_EQ(reader.Lines(), 1);
    int width = 0, height = 0;
    EXPECT_GT(DarkPixels(reader.LastImage(width, height)), 200);
    EXPECT_EQ(width, TextLine(tmpl).rcLine.right - TextLine(tmpl).rcLine.left);
    EXPECT_EQ(height, TextLine(tmpl).rcLine.bottom - TextLine(tmpl).rcLine.top);
    // The grey-level search found the rendered line (no detector lines were given).
    EXPECT_TRUE(TextLine(tmpl).m_bLocated);
    EXPECT_TRUE(TextLine(tmpl).vecLinePoints.empty());
    ExpectAroundTheInk(TextLine(tmpl).rcLine, card.line);

    CRecogUnit unit = Unit(tmpl);
    unit.GetRecogString();
    EXPECT_EQ(std::wstring(unit.strResult.c_str()), L"CARDIVEX 2026");
    EXPECT_EQ(unit.rcUnit.left, TextLine(tmpl).rcLine.left);

    // The text region was built from the anchors: left from the enabled edge anchor, the rest from
    // defaults, widened to cover the minimum rectangle.
    const CRegion& text = tmpl.vecRegion[0];
    EXPECT_EQ(text.nRegionType, 1);
    EXPECT_EQ(text.rcRegion.left, 50);
    EXPECT_EQ(text.rcRegion.right, 950);
    EXPECT_EQ(text.rcRegion.top, 259);
    EXPECT_EQ(text.rcRegion.bottom, 439);

    // The head image is the photo region, cut from the card.
    CRawImage head;
    tagRECT where;
    flow.GetHeadImage(head);
    flow.GetHeadImagePos(where);
    EXPECT_EQ(where.left, 700);
    EXPECT_EQ(where.top, 35);
    EXPECT_EQ(head.m_nWidth, 250);
    EXPECT_EQ(head.m_nHeight, 175);

    std::vector<std::vector<tagRECT>> rects;
    std::vector<int> indices = {99};
    EXPECT_EQ(flow.GetAllRecogResultPos(tmpl, rects, indices), 0);
    EXPECT_EQ(indices, (std::vector<int>{99, 1}));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].size(), 13u);

    // A second pass over the same template does nothing: the line is neither located nor read
    // again.
    const tagRECT located = TextLine(tmpl).rcLine;
    for (CRegion& region : tmpl.vecRegion)
        if (region.nRegionType == 1) region.vecLine[0].rcLine.left += 1;
    EXPECT_EQ(flow.Process(tmpl, images), 0);
    EXPECT_EQ(reader.Lines(), 1);
    EXPECT_EQ(TextLine(tmpl).rcLine.left, located.left + 1);
    CRecogUnit again = Unit(tmpl);
    again.GetRecogString();
    EXPECT_EQ(std::wstring(again.strResult.c_str()), L"CARDIVEX 2026");
}

TEST_F(FlowFixture, TheAspectBoundaryDecidesWhetherTheEdgeAnchorHolds) {
    CFullImage flow;
    WithAttribute(flow);
    EXPECT_TRUE(flow.ConfirmImageRatio(1, 1000, 719));
    EXPECT_FALSE(flow.ConfirmImageRatio(1, 1000, 720));
    EXPECT_FALSE(flow.ConfirmImageRatio(1, 0, 700));
    EXPECT_TRUE(flow.ConfirmImageRatio(18, 1000, 211));
    for (int type : {0, 5, 17, 19}) EXPECT_FALSE(flow.ConfirmImageRatio(type, 1000, 685));

    for (int height : {719, 720}) {
        Card tall = MakeCard(kCardWidth, height);
        FlowImageSet set = {FlowImageEntry{1, &tall.image}};
        CRURuzuTemplate tmpl = LoadTemplate();
        CFullImage pass;
        WithAttribute(pass);
        pass.SetCurrentRegionType({1});
        pass.Process(tmpl, set);
        EXPECT_EQ(pass.m_regionProcess.m_bRatioMatched, height == 719) << height;
        // Without the aspect match the edge anchor has no position and the region fails.
        CRecogUnit unit = Unit(tmpl);
        unit.GetRecogString();
        EXPECT_EQ(unit.strResult.empty(), height == 720) << height;
    }
}

TEST_F(FlowFixture, RegionTypesSelectTheRegionsAndNoneProcessesNothing) {
    CRURuzuTemplate tmpl = LoadTemplate();
    CFullImage flow;
    WithAttribute(flow);
    CRawImage previous;
    previous.Init(5, 5, 8, 300);
    flow.SetHeadImage(previous);
    EXPECT_EQ(flow.Process(tmpl, images), 0);
    CRawImage head;
    flow.GetHeadImage(head);
    EXPECT_TRUE(head.IsEmpty());  // cleared at the start of the pass
    EXPECT_EQ(reader.Lines(), 0);
    for (const CRegion& region : tmpl.vecRegion) EXPECT_FALSE(region.m_bProcessed);

    flow.SetCurrentRegionType({0});
    flow.Process(tmpl, images);
    flow.GetHeadImage(head);
    EXPECT_FALSE(head.IsEmpty());
    EXPECT_EQ(reader.Lines(), 0);
    EXPECT_FALSE(TextLine(tmpl).m_bLocated);
    flow.SetCurrentRegionType({0, 1});  // only the regions not yet done
    flow.Process(tmpl, images);
    EXPECT_EQ(reader.Lines(), 1);
    EXPECT_TRUE(TextLine(tmpl).m_bLocated);
}

TEST_F(FlowFixture, AFailedRegionGivesNoHeadImage) {
    CRURuzuTemplate tmpl = LoadTemplate();
    for (CRegion& region : tmpl.vecRegion)
        if (region.nRegionType == 0) region.locateRegion.vecAnchorLocateInfo.resize(3);  // no bottom
    CFullImage flow;
    WithAttribute(flow);
    flow.SetCurrentRegionType({0});
    flow.Process(tmpl, images);
    CRawImage head;
    tagRECT where{1, 1, 1, 1};
    flow.GetHeadImage(head);
    flow.GetHeadImagePos(where);
    EXPECT_TRUE(head.IsEmpty());
    EXPECT_EQ(where.right, 0);
}

TEST_F(FlowFixture, TheZoneClassificationRoadPassesNoTextLines) {
    CRURuzuTemplate tmpl = LoadTemplate();
    CFullImage flow;
    WithAttribute(flow);
    flow.SetCurrentRegionType({0, 1});
    flow.SetTextLinesRect(QuadAround(card.line));
    flow.m_rcHead = {1, 2, 3, 4};
    EXPECT_EQ(flow.ClassifyMRZCard(tmpl, images), 0);
    // The detector's line was not handed on: the grey-level search located the line.
    EXPECT_TRUE(TextLine(tmpl).m_bLocated);
    EXPECT_TRUE(TextLine(tmpl).vecLinePoints.empty());
    ExpectAroundTheInk(TextLine(tmpl).rcLine, card.line);
    EXPECT_EQ(reader.Lines(), 1);
    CRawImage head;
    flow.GetHeadImage(head);
    EXPECT_EQ(head.m_nWidth, 250);
    EXPECT_EQ(flow.m_rcHead.right, 3);  // the position is neither cleared nor set

    CRURuzuTemplate again = LoadTemplate();
    CFullImage normal;
    WithAttribute(normal);
    normal.SetCurrentRegionType({1});
    normal.SetTextLinesRect(QuadAround(card.line));
    normal.Process(again, images);
    // The normal road hands the detector's line to the locator, which takes it as it is.
    const std::vector<tagPOINT> quad = QuadAround(card.line)[0];
    ASSERT_EQ(TextLine(again).vecLinePoints.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(TextLine(again).vecLinePoints[i].x, quad[i].x) << i;
        EXPECT_EQ(TextLine(again).vecLinePoints[i].y, quad[i].y) << i;
    }
    EXPECT_EQ(TextLine(again).rcLine.left, card.line.left - 4);
    EXPECT_EQ(TextLine(again).rcLine.bottom, card.line.bottom + 4);
    EXPECT_EQ(reader.Lines(), 2);
}

TEST_F(FlowFixture, OandZeroFieldsTheLastOneWins) {
    CRURuzuTemplate tmpl = LoadTemplate();
    tmpl.vecOutPutResult.resize(3);
    tmpl.vecOutPutResult[0].bRecogOand0 = true;
    tmpl.vecOutPutResult[0].oand0Classify.strAllIndex = L"1,2";
    tmpl.vecOutPutResult[2].bRecogOand0 = true;
    tmpl.vecOutPutResult[2].oand0Classify.strAllIndex = L"3";
    class Recorder : public Oand0Decider {
    public:
        std::vector<std::wstring> seen;
        int Predict(const CStdStr<wchar_t>& text, CRecogInfo&, const CStdStr<wchar_t>&) override {
            seen.push_back(text.c_str());
            return 1;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    SetFlowPorts({recorder});
    // The unit's nIndex is 1, not the field position 2: no decision; make it 2 and it runs.
    for (CRegion& region : tmpl.vecRegion)
        for (CLine& line : region.vecLine) {
            line.vecRegionRecogInfo.clear();  // no whole-line reading to merge
            line.vecRecogUnit[0].nIndex = 2;
            line.recogInfo.nKernelType = 0;  // the unit takes a copy of its line's item
        }
    CFullImage flow;
    WithAttribute(flow);
    flow.SetCurrentRegionType({1});
    flow.Process(tmpl, images);
    EXPECT_EQ(flow.m_strOand0Index, L"3");
    EXPECT_EQ(recorder->seen, std::vector<std::wstring>{L"3"});
}

}  // namespace
