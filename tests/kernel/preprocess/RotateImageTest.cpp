// Orientation judgement and rotation: the layout judgement on rendered text, AutoRotate undoing
// each quarter turn of a rendered card read with a small general dictionary, the vote rules, the
// fixed turn and the steps over an image set.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/render/GlyphRender.h"
#include "PreprocessFixtures.h"
#include "GeneralDictionary.h"
#include "kernel/flow/Recog.h"
#include "kernel/preprocess/JudgeLayMode.h"
#include "kernel/preprocess/RotateImage.h"

using namespace libRURuzuKernal;
using preprocesstest::Grey;
using preprocesstest::Holder;
using preprocesstest::ImageSet;
using preprocesstest::OnlyStep;
using preprocesstest::ReadSteps;
using testsupport::XmlNode;

namespace {

// A card-sized grey page of rendered lines of text.
CRawImage Page(const std::vector<std::string>& lines, int width = 760, int height = 480, int pixelSize = 30) {
    CRawImage page = Grey(width, height, 255);
    auto font = render::Font::Open(render::DejaVuSansPath());
    EXPECT_TRUE(font);
    if (!font) return page;
    render::LineOptions options;
    options.pixelSize = pixelSize;
    options.extraSpacing = 3;
    int top = height / 8;
    for (const std::string& text : lines) {
        render::RenderedLine line;
        EXPECT_TRUE(render::RenderLine(*font, render::FromUtf8(text), options, line));
        page.Paste(&line.image, tagPOINT{width / 10, top});
        top += line.image.m_nHeight + pixelSize / 2;
    }
    return page;
}

CRawImage Turned(const CRawImage& image, unsigned long option) {
    if (option == 0) return image;
    CRawImage copy(image), out;
    copy.Rotate(&out, option, 0);
    return out;
}

const std::vector<std::string> kCard = {"Harbour Road Lakeville", "Date of birth 27 June", "Surname Lindqvist",
                                        "Given names Sara Maria"};

// The general dictionary of the orientation judgement, in the running test's folder.
struct Dictionary : testsupport::GeneralDictionary {
    explicit Dictionary(const std::vector<libmaker::CharEntry>& chars = Latin())
        : GeneralDictionary(testsupport::TempDir() + "/", chars) {}
};

_OCR_RESULT Reading(uint16_t code, uint16_t d0, uint16_t d1) {
    _OCR_RESULT r{};
    r.wCandidate[0] = code;
    r.wDistance[0] = d0;
    r.wDistance[1] = d1;
    return r;
}

}  // namespace

TEST(JudgeLayMode, HorizontalAndTurnedText) {
    const CRawImage page = Page({"The quick brown fox jumps", "over the lazy dog again", "and once more for luck",
                                 "Cardivex reads cards"});
    CJudgeLayMode judge;
    EXPECT_EQ(judge.JudgeLayMode(page), 0);
    EXPECT_EQ(judge.JudgeLayMode(Turned(page, 1)), 1);
    EXPECT_EQ(judge.JudgeLayMode(Turned(page, 3)), 1);
    EXPECT_EQ(judge.JudgeLayMode(Grey(400, 300, 255)), 0);  // no components
    // A tall image is judged on a copy reduced to about 300 rows.
    const CRawImage big = Page({"The quick brown fox jumps", "over the lazy dog again", "and once more"}, 1500, 950, 60);
    EXPECT_EQ(judge.JudgeLayMode(big), 0);
    EXPECT_EQ(judge.JudgeLayMode(Turned(big, 1)), 1);

    // Crops to the size, turning the vertical ones.
    std::vector<CRawImage> images = {page, Turned(page, 1), page};
    EXPECT_EQ(judge.ChangeLayModeAll(images, LAYMODE_SIZE{700, 400}, -1), 0);
    EXPECT_EQ(images[0].m_nWidth, 700);
    EXPECT_EQ(images[0].m_nHeight, 400);
    EXPECT_EQ(images[1].m_nWidth, 700);  // cropped to 400 x 700, then turned
    EXPECT_EQ(images[1].m_nHeight, 400);
    std::vector<CRawImage> alike = {page, Turned(page, 1), page};
    EXPECT_EQ(judge.ChangeLayModeAll(alike, LAYMODE_SIZE{300, 200}, 1), 0);
    for (const CRawImage& image : alike) {
        EXPECT_EQ(image.m_nWidth, 300);
        EXPECT_EQ(image.m_nHeight, 200);
    }
    EXPECT_EQ(judge.ChangeLayModeAll(alike, LAYMODE_SIZE{300, 200}, 3), 1);
    std::vector<CRawImage> none;
    EXPECT_EQ(judge.ChangeLayModeAll(none, LAYMODE_SIZE{300, 200}, -1), 1);
    CRawImage single(page);
    EXPECT_EQ(judge.ChangeLayMode(single, LAYMODE_SIZE{500, 300}), 1);
}

TEST(AutoRotate, UndoesEveryQuarterTurn) {
    Dictionary dictionary;
    const CRawImage page = Page(kCard);
    const int expected[] = {0, 3, 2, 1};  // the turn that undoes options 0, 1, 2, 3
    for (unsigned long option = 0; option < 4; ++option) {
        SCOPED_TRACE(option);
        CRawImage image = Turned(page, option);
        EXPECT_EQ(CRotateImage().AutoRotate(image, 3), expected[option]);
        EXPECT_TRUE(testsupport::SamePixels(image, page));
    }
    // Type 1 reads no character (it finds no text lines to read); type 2 never turns sideways.
    CRawImage image = Turned(page, 3);
    CRotateImage sidewaysOnly;
    EXPECT_EQ(sidewaysOnly.AutoRotate(image, 1), 1);
    EXPECT_TRUE(sidewaysOnly.m_vecTextLines.empty());
    CRotateImage both;
    CRawImage again = Turned(page, 2);
    EXPECT_EQ(both.AutoRotate(again, 2), 2);
    EXPECT_FALSE(both.m_vecTextLines.empty());
    CRawImage flat(page);
    EXPECT_EQ(CRotateImage().AutoRotate(flat, 1), 0);
    CRawImage sideways = Turned(page, 1);
    const int r = CRotateImage().AutoRotate(sideways, 2);
    EXPECT_TRUE(r == 0 || r == 2);
    EXPECT_EQ(sideways.m_nWidth, page.m_nHeight);

    CRawImage empty;
    EXPECT_EQ(CRotateImage().AutoRotate(empty, 3), -1);
}

TEST(AutoRotate, LookAlikesAndNoReaderNeverTurn) {
    const CRawImage upsideDown = Turned(Page(kCard), 2);
    {
        // A dictionary of look-alikes only: every character reads as one both ways up and none
        // votes.
        std::vector<libmaker::CharEntry> lookAlikes;
        for (const char c : std::string("016789OoSsUuNnIiZzHXxLTPpDdEWMwm"))
            lookAlikes.push_back({static_cast<char32_t>(c), libmaker::kMaskCapital});
        Dictionary dictionary(lookAlikes);
        CRotateImage rotate;
        CRawImage image(upsideDown);
        EXPECT_EQ(rotate.AutoRotate(image, 2), 0);
        EXPECT_TRUE(testsupport::SamePixels(image, upsideDown));
        EXPECT_FALSE(rotate.m_vecTextLines.empty());  // the lines were read
    }
    CRecog::ResetRecogState();
    CRawImage image(upsideDown);
    EXPECT_EQ(CRotateImage().AutoRotate(image, 3), 0);  // no dictionary: the kernel reads nothing
}

TEST(AutoRotate, VoteRules) {
    CRotateImage rotate;
    const _OCR_RESULT good = Reading('F', 100, 1000), poor = Reading('F', 900, 1000);
    // Four upside-down votes against one upright vote do not decide.
    std::vector<_OCR_RESULT> up = {poor, poor, poor, poor, good}, down = {good, good, good, good, poor};
    bool flag = false;
    EXPECT_FALSE(rotate.EvaluateOrientationBySingleLine(up, down, flag));
    EXPECT_FALSE(flag);
    // Four against none with a look-alike pair: upside down.
    up = {poor, poor, poor, poor, Reading('0', 1, 1000)};
    down = {good, good, good, good, good};
    EXPECT_TRUE(rotate.EvaluateOrientationBySingleLine(up, down, flag));
    EXPECT_TRUE(flag);
    flag = false;
    EXPECT_FALSE(rotate.EvaluateOrientationBySingleLine({good, good, good, good}, {poor, poor, poor, poor}, flag));

    // Weights: equal distances count for upright; letters and digits 1, others 2; both far: none.
    int u = 0, d = 0;
    rotate.CaculateOrientationWeight({Reading('A', 100, 1000), Reading(0x4E2D, 300, 1000), Reading('A', 30000, 40000)},
                                     {Reading('A', 100, 1000), Reading('B', 100, 1000), Reading('A', 30000, 40000)}, u, d);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(d, 2);

    // Helpers.
    EXPECT_TRUE(CRotateImage::IsLookAlike('\\'));
    EXPECT_TRUE(CRotateImage::IsLookAlike(0));
    EXPECT_FALSE(CRotateImage::IsLookAlike('F'));
    std::vector<tagRECT> boxes = {{0, 0, 10, 10}, {5, 5, 15, 20}, {30, 0, 40, 10}, {50, 0, 50, 10}};
    rotate.MergeCharVertical(boxes);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].bottom, 20);
    EXPECT_EQ(CRotateImage::MergeChar(boxes, 1, 0), 0);
}

TEST(RotateSteps, FixedTurnAndSets) {
    const CRawImage page = Page(kCard);
    std::vector<CProcessImage> steps = ReadSteps({Holder(12, {XmlNode("CRotateEx", {{"nRotateType", "3"}})}),
                                                  Holder(12, {XmlNode("CRotateEx")}),
                                                  Holder(16, {XmlNode("CRotateImage", {{"bRotate", "0"}})}),
                                                  Holder(17, {XmlNode("CAutoRotateInTemplate", {{"nRotateType", "2"}})})});
    ASSERT_EQ(steps.size(), 4u);
    CRawImage turned(page);
    steps[0].m_pProcess->Process(turned);
    EXPECT_TRUE(testsupport::SamePixels(turned, Turned(page, 3)));
    CRawImage kept(page);
    steps[1].m_pProcess->Process(kept);
    EXPECT_TRUE(testsupport::SamePixels(kept, page));

    // bRotate 0: work images filled and marked, not turned.
    std::vector<CRawImagePlus> images = ImageSet({Turned(page, 1)});
    EXPECT_EQ(steps[2].m_pProcess->ProcessImageALL(images, 1), 1);
    EXPECT_EQ(steps[2].m_pProcess->ProcessImageALL(images, 0), 0);
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_WorkImage, images[0].m_ColorImage));
    EXPECT_EQ(steps[2].m_pProcess->m_vecProcessed, std::vector<int>{0});

    // The template judgement on a large page: judged on a reduced copy, the full image turned.
    Dictionary dictionary;
    const CRawImage large = Page(kCard, 1400, 760, 52);
    CRawImage upside = Turned(large, 2);
    EXPECT_EQ(steps[3].m_pProcess->Process(upside), 0);
    EXPECT_TRUE(testsupport::SamePixels(upside, large));
    CRawImage upright(large);
    EXPECT_EQ(steps[3].m_pProcess->Process(upright), -1);
    EXPECT_TRUE(testsupport::SamePixels(upright, large));
    std::vector<CRawImagePlus> set = ImageSet({upside});
    EXPECT_EQ(steps[3].m_pProcess->ProcessImageALL(set, 0), 1);
}
