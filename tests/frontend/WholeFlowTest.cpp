// The whole-flow entries on hand-made templates, the image-processing side's corner finders (the
// eight-corner locator answered by its stand-in library) and the front end's own card classifier
// (answered by the stand-in image classifier library): answer codes, the crops as image sets, the
// choice of template, the two-card rule.
#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OutsideLibraries.h"
#include "RecogFixture.h"
#include "DeepLineReader.h"
#include "FlowSteps.h"
#include "TemplateXml.h"
#include "ipapi/ImageProcess.h"
#include "ipapi/LocatorAdapters.h"
#include "kernel/preprocess/DLCornerSteps.h"

namespace fetest {
namespace {

class WholeFlow : public RecogFixture {
protected:
    void SetUp() override {
        RecogFixture::SetUp();
        LoadClassifiers();
        CCornerModelAdapter::SetLibraryPath(testsupport::StubFolder("cornermodel") + "libdeepkernel.so");
        process->m_strDataDir = data->WidePath();
        process->m_bInit = true;
        process->m_bImageLoaded = true;
        process->m_vecCID = {{5, {1}}};
        AddGroup({Card(5, 1)});
    }
    void TearDown() override {
        CCornerModelAdapter::SetLibraryPath("");
        RecogFixture::TearDown();
    }
    // Puts a corner-finder step of that type first in mode 0 of the group of main identifier 5,
    // which the automatic processing is asked for: the photograph finder for identity cards
    // (type 25) or the eight-corner locator of identity cards (type 29), cards of 300 x 190.
    void UseFinderStep(int type, bool kernels = true) {
        libRURuzuKernal::CAutoProcess step;
        step.m_nProcessType = type;
        if (type == 25) {
            auto photo = std::make_unique<libRURuzuKernal::CPerspectiveTransformExRURuzu>();
            photo->m_nType = 0;
            photo->m_nWidth = 896;
            photo->m_nHeight = 569;
            step.m_pProcess = std::move(photo);
        } else {
            auto eight = std::make_unique<libRURuzuKernal::CPerspectiveEightCornersDL>();
            eight->m_nType = 0;
            eight->m_nWidth = 300;
            eight->m_nHeight = 190;
            if (kernels) eight->m_vecDLKernalInfo.resize(1);
            step.m_pProcess = std::move(eight);
        }
        libRURuzuKernal::CAutoProcess::AutoProcessMode mode;
        mode.m_vecProcess.push_back(std::move(step));
        process->m_vecTemplate.front().front().vecAutoProcess = {};
        process->m_vecTemplate.front().front().vecAutoProcess.push_back(std::move(mode));
        process->m_nProcessMainID = 5;
    }
    // A colour photograph of 256 x 192, dark (60) left of the middle, bright (200) right of it,
    // with the stand-in locator set to find `cards` of the cards lying there: the first on the
    // dark half, the second on the bright half.
    void Photograph(int cards) {
        process->m_vecImage = {ImageEntry(1, testsupport::MakeImage(256, 192, 24, [](int x, int, int) {
                                              return x < 128 ? 60 : 200;
                                          }))};
        process->m_bImageLoaded = true;
        CEightCornersCrop& locator = m_gImageProcess.m_EightCornersCrop;
        ASSERT_TRUE(locator.LoadDll());
        const auto output = reinterpret_cast<void (*)(const int*, int)>(
            dlsym(locator.m_hLibrary.Handle(), "CornerStubOutput"));
        ASSERT_NE(output, nullptr);
        // Slots found or -1, then the corners of each in 1/128 of the photograph.
        const int found[18] = {cards >= 1 ? 0 : -1, cards >= 2 ? 0 : -1,
                               8, 16, 56, 16, 8, 112, 56, 112,
                               72, 16, 120, 16, 72, 112, 120, 112};
        output(found, 18);
    }
    // Two output fields, the first with text.
    static libRURuzuKernal::CRURuzuTemplate WithFields(int mainID, int subID, int fields) {
        libRURuzuKernal::CRURuzuTemplate tmpl = Card(mainID, subID);
        tmpl.vecOutPutResult.resize(static_cast<size_t>(fields));
        return tmpl;
    }
};

TEST_F(WholeFlow, AnswerCodes) {
    process->m_bImageLoaded = false;
    EXPECT_EQ(process->RecogRURuzuID(), -1);
    EXPECT_EQ(process->RecogRURuzuIDSFZ(), -1);
    EXPECT_EQ(process->RecogRURuzuIDW(), -1);
    process->m_bImageLoaded = true;
    process->m_vecCID.clear();
    EXPECT_EQ(process->RecogRURuzuID(), -4);
    EXPECT_EQ(process->RecogRURuzuIDW(), -4);
    process->m_vecCID = {{5, {1}}};

    UseFinderStep(29, false);  // seen, but no kernel entry to run
    EXPECT_EQ(process->RecogRURuzuID(), -2);
    EXPECT_EQ(process->m_nProcessMode, -1);
    EXPECT_EQ(process->m_nProcessMainID, 0);

    // The photograph finder finds no card on a plain photograph.
    UseFinderStep(25);
    Photograph(0);
    EXPECT_EQ(process->RecogRURuzuID(), -3);
    // The locator's failure (it finds no card).
    UseFinderStep(29);
    Photograph(0);
    EXPECT_EQ(process->RecogRURuzuID(), -2);
    EXPECT_TRUE(process->m_vecRecogResult.empty());
}

TEST_F(WholeFlow, WithoutFinderThePhotographIsTheCard) {
    process->m_nProcessMainID = 77;
    EXPECT_EQ(process->RecogRURuzuID(), 5);
    EXPECT_EQ(Predictions(kCardSvm), 0);  // one requested card with one template: chosen directly
    EXPECT_EQ(process->m_nProcessMode, 0);
    EXPECT_EQ(process->m_nProcessMainID, 5);
    ASSERT_EQ(process->m_vecRecogResult.size(), 1u);
    EXPECT_EQ(process->m_vecRegionPos.size(), 1u);
    EXPECT_EQ(process->m_vecRecogUnit.size(), 1u);
    EXPECT_EQ(process->m_vecImage.size(), 1u);
    EXPECT_EQ(process->m_vecImage.front().m_nLightType, 0);
}

TEST_F(WholeFlow, TwoCardsOfOneKindKeepTheFullerOne) {
    process->m_vecTemplate = {{WithFields(5, 1, 2), WithFields(5, 2, 1)}};
    UseFinderStep(29);
    Photograph(2);
    // The first crop is classified as sub-template 1, the second as 2.
    varisort->AnswerFirst(5, 1);
    Answer(5, 2);
    EXPECT_EQ(process->RecogRURuzuID(), 5);
    ASSERT_EQ(process->m_vecRecogResult.size(), 1u);
    // Sub-template 2 leaves one empty text against two: the second card is kept.
    EXPECT_EQ(process->m_vecRecogResult.front().vecResult.size(), 1u);
    // The kept card's images are its crop (the locator's card size), not the photograph.
    ASSERT_EQ(process->m_vecRegionPos.size(), 1u);
    ASSERT_EQ(process->RegionSet(process->m_vecRegionPos.front()).size(), 1u);
    EXPECT_EQ(process->RegionSet(process->m_vecRegionPos.front()).front().m_ColorImage.m_nWidth, 300);
    EXPECT_EQ(process->m_vecImage.front().m_ColorImage.m_nWidth, 300);
    EXPECT_EQ(process->m_vecImage.front().m_ColorImage.m_nHeight, 190);

    // A tie keeps one of the two.
    process->m_nProcessMainID = 5;
    Photograph(2);
    Answer(5, 1);
    EXPECT_EQ(process->RecogRURuzuID(), 5);
    ASSERT_EQ(process->m_vecRegionPos.size(), 1u);
    EXPECT_EQ(process->m_vecRecogResult.front().vecResult.size(), 2u);
}

TEST_F(WholeFlow, EachKeptCardHoldsItsOwnCropAndTheLastStaysLoaded) {
    // Two cards of two kinds: the first card's set is handed to its record when the second crop is
    // loaded; the second's stays loaded, and its record names it (no copy is made for the record
    // while the set stands as the card left it).
    AddGroup({Card(6, 1)});
    process->m_vecCID = {{5, {1}}, {6, {1}}};
    UseFinderStep(29);
    Photograph(2);
    varisort->AnswerFirst(5, 1);
    Answer(6, 1);
    EXPECT_EQ(process->RecogRURuzuID(), 5);
    ASSERT_EQ(process->m_vecRegionPos.size(), 2u);
    const REGIONPOS& first = process->m_vecRegionPos[0];
    const REGIONPOS& second = process->m_vecRegionPos[1];
    EXPECT_EQ(first.nMainID, 5);
    EXPECT_EQ(second.nMainID, 6);
    ASSERT_EQ(process->m_vecImage.size(), 1u);
    EXPECT_TRUE(second.vecImage.empty());
    EXPECT_EQ(&process->RegionSet(second), &process->m_vecImage);
    const CRawImage& loaded = process->m_vecImage.front().m_ColorImage;
    for (const REGIONPOS* record : {&first, &second}) {
        const frontend::ImageSet& set = process->RegionSet(*record);
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set.front().m_ColorImage.m_nWidth, 300);
        EXPECT_EQ(set.front().m_ColorImage.m_nHeight, 190);
        EXPECT_FALSE(set.front().m_WorkImage.IsEmpty());
    }
    EXPECT_NE(process->RegionSet(first).front().m_ColorImage.m_pBits, loaded.m_pBits);  // its own pixels
}

// Whatever a later call does to the loaded set (changes it in place, adds to it, replaces it), the
// last card's record keeps the set as the card left it, in pixels of its own, and saves it.
TEST_F(WholeFlow, TheLastCardsRecordKeepsItsSetWhateverComesAfter) {
    AddGroup({Card(6, 1)});
    const CRawImage rows = testsupport::MakeImage(40, 30, 8, [](int x, int y, int) { return x * y; });
    struct Case {
        const char* name;
        std::function<void()> after;
    };
    const std::vector<Case> cases = {
        {"cropped by the side line", [&] {
             process->m_rcCard = {10, 10, 200, 150};
             ASSERT_EQ(process->CropBySideLine(), 0);
         }},
        {"its grey images saved and kept", [&] { ASSERT_EQ(process->SaveGrayImage(testsupport::Wide(dir + "/grey.jpg").c_str()), 0); }},
        {"read again", [&] { process->RecogActual({{6, {1}}}); }},
        {"an infrared image added", [&] { ASSERT_EQ(process->LoadImageData(rows.m_pBits, 40, 30, 8, 2, 300, 300, 0), 0); }},
        {"let go", [&] { process->ResetImageData(0); }},
    };
    for (const Case& c : cases) {
        process->m_vecCID = {{6, {1}}};
        UseFinderStep(29);
        Photograph(1);
        Answer(6, 1);
        ASSERT_EQ(process->RecogRURuzuID(), 6) << c.name;
        ASSERT_EQ(process->m_vecRegionPos.size(), 1u) << c.name;
        const CRawImage colour = process->m_vecImage.front().m_ColorImage;
        const CRawImage work = process->m_vecImage.front().m_WorkImage;
        c.after();
        const frontend::ImageSet& set = process->RegionSet(process->m_vecRegionPos.front());
        ASSERT_EQ(set.size(), 1u) << c.name;
        EXPECT_TRUE(testsupport::SamePixels(set.front().m_ColorImage, colour)) << c.name;
        EXPECT_TRUE(testsupport::SamePixels(set.front().m_WorkImage, work)) << c.name;
        for (const frontend::ImageSetEntry& entry : process->m_vecImage)
            EXPECT_NE(set.front().m_ColorImage.m_pBits, entry.m_ColorImage.m_pBits) << c.name;
        const std::string saved = dir + "/record.jpg";
        ASSERT_EQ(process->SaveRecImg4Cloud(6, testsupport::Wide(saved).c_str()), 0) << c.name;
        CRawImage image;
        ASSERT_EQ(image.Load(testsupport::Wide(saved).c_str()), 0) << c.name;
        EXPECT_EQ(image.m_nWidth, 300) << c.name;
        EXPECT_EQ(image.m_nHeight, 190) << c.name;
    }
}

TEST_F(WholeFlow, UnrequestedKind) {
    AddGroup({Card(9, 1)});
    UseFinderStep(29);
    Photograph(2);
    Answer(9, 1);
    EXPECT_EQ(process->RecogRURuzuID(), -3);  // both crops skipped
    EXPECT_TRUE(process->m_vecRecogResult.empty());

    Photograph(1);
    process->m_nProcessMainID = 5;
    process->m_vecTemplate.front().push_back(Card(5, 2));  // no direct choice
    EXPECT_EQ(process->RecogRURuzuID(), 5);  // one card: the first requested identifier
}

TEST_F(WholeFlow, IdentityCardFlow) {
    AddGroup({Card(2, 0)});
    AddGroup({Card(3, 0)});
    AddGroup({Card(4, 0)});
    Refuse();
    EXPECT_EQ(process->RecogRURuzuIDSFZ(), -5);
    ASSERT_EQ(process->m_vecCID.size(), 3u);
    EXPECT_EQ(process->m_vecCID[2].m_nMainID, 4);

    process->m_vecImage = {};
    AddImage(1);
    process->m_bImageLoaded = true;
    Answer(3, 0);
    EXPECT_EQ(process->RecogRURuzuIDSFZ(), 3);
    ASSERT_EQ(process->m_vecRecogResult.size(), 1u);
    EXPECT_EQ(process->m_vecRecogResult.front().nMainID, 3);
}

TEST_F(WholeFlow, ShortRoad) {
    Refuse();
    EXPECT_EQ(process->RecogRURuzuIDW(), -5);
    Answer(5, 1);
    // Nothing found: the loaded set is classified (its work image filled for the image
    // classifier, which is shown the whole marked image) and recognised.
    EXPECT_EQ(process->RecogRURuzuIDW(), 5);
    EXPECT_EQ(Predictions(1005), 2);
    EXPECT_EQ(varisort->LastRows().size(), static_cast<size_t>((Marked().m_nWidth + 3) / 4 * 4 * Marked().m_nHeight));
    EXPECT_EQ(process->m_vecRecogResult.size(), 1u);
    EXPECT_TRUE(process->m_vecRegionPos.empty());
}

TEST_F(WholeFlow, DeepLearningCropCheck) {
    CRawImage head;
    std::vector<tagRECT> margins(2);
    EXPECT_EQ(process->ProcessImgAfterDlCrop(CRawImage(), 100, 100, head, margins), -2);
    EXPECT_EQ(margins.size(), 2u);
    EXPECT_EQ(process->ProcessImgAfterDlCrop(Marked(), 400, 300, head, margins), -2);  // no template 2
    EXPECT_TRUE(margins.empty());
    EXPECT_TRUE(process->m_vecImage.empty());

    tagRECT a, b;
    a.right = 10, a.bottom = 10;
    b.right = 20, b.bottom = 4;
    EXPECT_TRUE(CProcess::sort_Area(a, b));
    EXPECT_FALSE(CProcess::sort_Area(b, a));
}

// ---- The check of a deep-learning crop, read through the recogniser's stand-in library ----------

using testsupport::Vec;
using testsupport::XmlNode;

XmlNode Rule(int anchor, int side, int distance) {
    return XmlNode("CAnchorLocateInfo", {{"nAnchorIndex", std::to_string(anchor)},
                                         {"nDisToAnchor", std::to_string(distance)},
                                         {"anchorType", std::to_string(side)}});
}

// Identity card 2: a text region (10..90 % across, 40..60 % down) with one line whose one unit
// feeds output field 6, a photo region (70..90 %, 10..40 %), and output fields 0 to 6.
XmlNode IdentityCardFile() {
    XmlNode kernel("CRegionKernalInfo", {{"kernalMainType", "5"}, {"nMainID", "2"}, {"nRecogType", "0"}});
    XmlNode line("CLine", {{"nIndex", "0"}, {"bExist", "1"}, {"bNeedRecog", "1"}},
                 {XmlNode("vecRecogInfo", {},
                          {XmlNode("vecRegionRecogInfo", {{"nProcessOrder", "1"}},
                                   {XmlNode("CRegionRecogInfo", {{"nKernelType", "1"}, {"nMaxElementNum", "-1"}},
                                            {Vec("vecRegionKernal", {kernel})})})}),
                  Vec("vecRecogUnit", {XmlNode("CRecogUnit", {{"nIndex", "6"}})})});
    auto region = [](int index, int type, int order, std::vector<int> sides, std::vector<XmlNode> lines) {
        std::vector<XmlNode> children = {
            testsupport::LightTypes({0}),
            XmlNode("CLocateRegion", {},
                    {testsupport::Rect({{"Left", std::to_string(sides[0])},
                                        {"Top", std::to_string(sides[2])},
                                        {"Right", std::to_string(sides[1])},
                                        {"Bottom", std::to_string(sides[3])}}),
                     Vec("vecAnchorLocateInfo", {Rule(0, 1, sides[0]), Rule(0, 2, sides[1]), Rule(0, 3, sides[2]),
                                                 Rule(0, 4, sides[3])})})};
        if (!lines.empty()) children.push_back(Vec("vecLine", lines));
        return XmlNode("CRegion", {{"nIndex", std::to_string(index)}, {"nRegionType", std::to_string(type)},
                                   {"nProcessOrder", std::to_string(order)}},
                       children);
    };
    std::vector<XmlNode> fields;
    // Fields of the plain type (20): no field check changes what the reader answers.
    for (int i = 0; i <= 6; ++i)
        fields.push_back(XmlNode("COutPutResult", {{"nIndex", std::to_string(i)}, {"cellRecogType", "20"}}));
    return testsupport::Root({XmlNode(
        "CRURuzuTemplate", {{"nMainDocumentID", "2"}, {"imageSizeType", "1"}},
        {Vec("vecRegion", {region(0, 1, 1, {1000, 9000, 4000, 6000}, {line}),
                           region(1, 0, 0, {7000, 9000, 1000, 4000}, {})}),
         Vec("vecAnchor", {XmlNode("CAnchor", {{"nIndex", "0"}, {"anchorType", "0"}, {"nMinPos", "-1"}, {"nMaxPos", "-1"}})}),
         Vec("vecOutPutResult", fields)})});
}

class DlCropCheck : public WholeFlow {
protected:
    void SetUp() override {
        WholeFlow::SetUp();
        reader = std::make_unique<testsupport::DeepLineReader>(dir + "/deep/");
        const std::wstring path = testsupport::WriteXmlFile(dir, "card2.xml", IdentityCardFile());
        CProcess::Template tmpl;
        ASSERT_EQ(tmpl.LoadSingleTemplate(path.c_str()), 0);
        tmpl.nSubID = 0;
        // The text region's line is located by its grey rows: 20 to 50 pixels high (of the
        // crop's 280), at least 40 wide (of its 400).
        // Its whole-line item reads with the deep-learning recogniser's model "line".
        for (libRURuzuKernal::CRegion& region : tmpl.vecRegion) {
            if (region.nRegionType != 1) continue;
            testsupport::LocateLinesByGreyRows(region.locateLine, 714, 1786, 1000, false);
            region.vecLine[0].bStartOffset = true;
            for (libRURuzuKernal::CRegionRecogInfo& item : region.vecLine[0].vecRegionRecogInfo)
                for (libRURuzuKernal::CRegionKernalInfo& kernel : item.vecRegionKernal)
                    testsupport::DeepLineReader::ReadWithTheModel(kernel);
        }
        AddGroup({tmpl});
    }
    void TearDown() override {
        reader.reset();
        WholeFlow::TearDown();
    }
    // The line reads as one character "7" with the score; the recogniser's distance is the whole
    // part of 100 - 100 x score against 100, so a score of 0.335 gives the field a confidence of
    // 34 and 0.345 one of 35.
    void ReadsSeven(float score) { reader->Script(L"7", score); }
    // The card as the cropper hands it over: 400 x 280, 24-bit, a printed line across the middle
    // of its text region (dark strokes 6 pixels wide, 10 apart, 28 rows high).
    static CRawImage CardCrop() {
        CRawImage crop = FilledImage(400, 280, 24, 180);
        for (int y = 126; y < 154; ++y)
            for (int x = 80; x < 320; ++x)
                if (x % 16 < 6) std::fill_n(crop.m_ppRows[y] + 3 * x, 3, static_cast<unsigned char>(20));
        return crop;
    }
    // The corners the image-processing side's deep-learning cropper left for its last crop.
    static void CornersAt(std::vector<int> corners) {
        std::copy(corners.begin(), corners.end(), m_gImageProcess.m_SIDDLCrop.m_nLastCorners);
    }

    std::unique_ptr<testsupport::DeepLineReader> reader;
};

TEST_F(DlCropCheck, FieldSixConfidenceDecides) {
    // The crop came from a 500 x 330 photograph, the card at (40, 30) .. (440, 310).
    CornersAt({40, 30, 440, 30, 40, 310, 440, 310});
    for (const auto& [score, expected] : std::vector<std::pair<float, int>>{{0.335f, -2}, {0.345f, 1}}) {
        CRawImage head;
        std::vector<tagRECT> margins;
        process->m_vecRecogResult.clear();
        ReadsSeven(score);
        EXPECT_EQ(process->ProcessImgAfterDlCrop(CardCrop(), 500, 330, head, margins), expected) << score;
        EXPECT_TRUE(process->m_vecImage.empty());
        EXPECT_EQ(process->m_workTemplate.nMainDocumentID, 2);
        if (expected == -2) {  // confidence 34
            EXPECT_EQ(process->GetFieldConf(6), 34);
            EXPECT_TRUE(margins.empty());
            EXPECT_TRUE(head.IsEmpty());
            EXPECT_TRUE(process->m_vecRecogResult.empty());
            continue;
        }
        EXPECT_EQ(process->GetFieldConf(6), 35);
        ASSERT_EQ(process->m_vecRecogResult.size(), 1u);
        const RECOGRESULT& kept = process->m_vecRecogResult.front();
        EXPECT_EQ(kept.nMainID, 2);
        ASSERT_EQ(kept.vecResult.size(), 7u);
        EXPECT_EQ(std::wstring(kept.vecResult[6].c_str()), L"7");
        // The head image is the photo region of the crop.
        EXPECT_EQ(head.m_nWidth, 80);
        EXPECT_EQ(head.m_nHeight, 84);
        // The margins, largest first: right 60 x 330, above 500 x 30, left 40 x 330, below 500 x 20.
        std::vector<std::vector<int64_t>> sides;
        for (const tagRECT& m : margins) sides.push_back({m.left, m.top, m.right, m.bottom});
        EXPECT_EQ(sides, (std::vector<std::vector<int64_t>>{
                             {440, 0, 500, 330}, {0, 0, 500, 30}, {0, 0, 40, 330}, {0, 310, 500, 330}}));
    }
    EXPECT_EQ(process->m_nCopyResult, 0);
}

TEST_F(DlCropCheck, TheLargestMarginAgainstTheCard) {
    // Crop 400 x 280: three quarters of its area is 84000.
    struct Case {
        std::vector<int> corners;
        int width, height, expected;
        std::vector<int64_t> largest;
    };
    const std::vector<Case> cases = {
        // Card in the middle of a small photograph: margins of 50 x 300 at most.
        {{50, 10, 450, 10, 50, 290, 450, 290}, 500, 300, 1, {0, 0, 50, 300}},
        // A strip of 84000 exactly is not larger; one more column is.
        {{300, 0, 700, 0, 300, 280, 700, 280}, 1000, 280, 1, {0, 0, 300, 280}},
        {{301, 0, 701, 0, 301, 280, 701, 280}, 1001, 280, -1, {0, 0, 301, 280}},
        {{0, 0, 400, 0, 0, 280, 400, 280}, 400, 490, 1, {0, 280, 400, 490}},  // 400 x 210 = 84000
        {{0, 0, 400, 0, 0, 280, 400, 280}, 400, 491, -1, {0, 280, 400, 491}},
        // Corners outside the photograph are limited to it.
        {{-40, -30, 450, -30, -40, 320, 450, 320}, 400, 280, 1, {0, 0, 0, 280}},
        // Turned corners: the extremes of all four count.
        {{200, 0, 400, 100, 0, 150, 200, 250}, 1000, 250, -1, {400, 0, 1000, 250}},
    };
    ReadsSeven(1.0f);
    for (const Case& c : cases) {
        CornersAt(c.corners);
        CRawImage head;
        std::vector<tagRECT> margins;
        EXPECT_EQ(process->ProcessImgAfterDlCrop(CardCrop(), c.width, c.height, head, margins), c.expected)
            << c.width << "x" << c.height;
        ASSERT_EQ(margins.size(), 4u);
        const tagRECT& m = margins.front();
        EXPECT_EQ((std::vector<int64_t>{m.left, m.top, m.right, m.bottom}), c.largest) << c.width << "x" << c.height;
        EXPECT_TRUE(std::is_sorted(margins.begin(), margins.end(), CProcess::sort_Area));
    }
}

}  // namespace
}  // namespace fetest
