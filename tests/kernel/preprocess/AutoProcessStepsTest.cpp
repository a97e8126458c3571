// Card automatic processing steps with a scripted cropper: crop, working size, direction codes,
// the text-direction type narrowed per card, tilt bounds, the switch table and the handed-in
// rectangle.
#include <gtest/gtest.h>

#include <string>

#include "PreprocessFixtures.h"
#include "kernel/preprocess/AutoCropService.h"
#include "kernel/preprocess/AutoProcessSteps.h"

using namespace libRURuzuKernal;
using preprocesstest::ImageSet;
using preprocesstest::ReadAuto;
using testsupport::XmlNode;

namespace {

// Values stay below 251, so they fit 8 bits. Unequal steps of 7 across and 3 down make a turned or
// shifted picture differ: (1,0) holds 7 while (0,1) holds 3.
CRawImage Pattern(int width, int height) {
    return testsupport::MakeImage(width, height, 8, [](int x, int y, int) { return (x * 7 + y * 3) % 251; });
}

// Stands in for card detection: it ignores the pixels, answers from the public fields and records
// the kind and type arguments, so a test sets the fields before calling Process and inspects the
// vectors afterwards.
class ScriptedCropper : public IAutoCropService {
public:
    int count = 1;
    bool landscape = false;
    tagRECT region{0, 0, 0, 0};
    int direction = 1;
    float angle = 0.0f;
    std::vector<int> kinds, judgeTypes;
    int judged = 0, turn = 0;
    int IPAutoCropImage(unsigned char**, int, int, int, int kind, int& n, bool& lie) override {
        kinds.push_back(kind);
        n = count;
        lie = landscape;
        return 1;
    }
    // The card index is ignored, so with a count above 1 the cards would share one region,
    // direction and angle.
    int IPGetCropRegion(int, int& l, int& t, int& r, int& b, int& d, float& a) override {
        l = static_cast<int>(region.left);
        t = static_cast<int>(region.top);
        r = static_cast<int>(region.right);
        b = static_cast<int>(region.bottom);
        d = direction;
        a = angle;
        return 0;
    }
    // The return value comes from judged and the turn from its own field, independent of the
    // direction that IPGetCropRegion reports.
    int IPJudgeTextDirect(unsigned char**, int, int, int, int type, int& d) override {
        judgeTypes.push_back(type);
        d = turn;
        return judged;
    }
};

// The service is registered as a raw pointer. Declaring the scope after the cropper makes it go
// first, so the registration is reset while the cropper still exists, even when a failed ASSERT
// leaves the test early.
struct CropperScope {
    explicit CropperScope(IAutoCropService* s) { SetAutoCropService(s); }
    ~CropperScope() { ResetAutoCropService(); }
};

// Rotates a copy, so the const source stays usable as the reference for further comparisons.
CRawImage Turned(const CRawImage& image, unsigned long option) {
    CRawImage copy(image), out;
    copy.Rotate(&out, option, 0);
    return out;
}

}  // namespace

TEST(CardAutoProcess, CropSizeAndDirections) {
    ScriptedCropper cropper;
    CropperScope scope(&cropper);
    CRURuzuAutoProcess step;  // the defaults stand until an element is read
    EXPECT_EQ(step.m_nRotateType, 3);
    step.m_nCropType = 2;
    const CRawImage photo = Pattern(700, 800);
    cropper.region = {10, 20, 490, 660};  // 480 x 640: portrait
    CRawImage portrait(photo);
    EXPECT_EQ(step.Process(portrait), 0);
    // The longer side is brought to 1280 and the proportions are kept: 480 x 640 doubles to 960 x
    // 1280, and the 640 x 480 region below becomes 1280 x 960.
    EXPECT_EQ(portrait.m_nWidth, 960);
    EXPECT_EQ(portrait.m_nHeight, 1280);
    EXPECT_EQ(cropper.kinds.back(), 0);
    cropper.region = {0, 0, 640, 480};
    CRawImage landscape(photo);
    step.Process(landscape);
    EXPECT_EQ(landscape.m_nWidth, 1280);
    EXPECT_EQ(landscape.m_nHeight, 960);

    // Direction codes: 1 nothing, 2 anticlockwise, 3 half, 4 clockwise.
    CRawImage upright(photo);
    // Direction is still 1 here, so this result has the crop and size but no turn, and serves as
    // the baseline for the loop.
    step.Process(upright);
    // Indexed by direction code and holding the Rotate option: code 2 expects option 3, code 3
    // option 2 and code 4 option 1. The first two entries are only padding.
    const unsigned long options[] = {0, 0, 3, 2, 1};
    for (int code = 2; code <= 4; ++code) {
        cropper.direction = code;
        CRawImage image(photo);
        step.Process(image);
        EXPECT_TRUE(testsupport::SamePixels(image, Turned(upright, options[code]))) << code;
    }

    // No card, or an identifier outside the table: unchanged.
    cropper.count = 0;
    CRawImage none(photo);
    step.Process(none);
    EXPECT_TRUE(testsupport::SamePixels(none, photo));
    cropper.count = 1;
    step.m_nCropType = 4;
    // The count is back at 1, so a detection would find a card. An unchanged number of recorded
    // kinds shows that the cropper was not even asked.
    const size_t calls = cropper.kinds.size();
    step.Process(none);
    EXPECT_EQ(cropper.kinds.size(), calls);
    // Pairs of crop type and the kind passed to the cropper; -1 is the answer for a type without
    // one.
    const int table[][2] = {{2, 0}, {3, 0}, {5, 3}, {6, 4}, {13, 5}, {1030, 2}, {1031, 1}, {1032, 1}, {1, -1}};
    for (const auto& row : table) EXPECT_EQ(CRURuzuAutoProcess::CropKind(row[0]), row[1]) << row[0];

    // Over a set only the work images change.
    step.m_nCropType = 2;
    cropper.direction = 1;
    std::vector<CRawImagePlus> images = ImageSet({photo});
    EXPECT_EQ(step.ProcessImageALL(images, 0), 0);
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_ColorImage, photo));
    EXPECT_EQ(images[0].m_WorkImage.m_nWidth, 1280);
}

TEST(CardAutoProcess, TextDirectionTypePerCard) {
    ScriptedCropper cropper;
    CropperScope scope(&cropper);
    // The holder owns the step; the pointer taken from it below is borrowed and valid only while
    // the holder lives.
    CAutoProcess holder = ReadAuto(21, "CRURuzuAutoProcess", {{"nCropType", "3"}, {"nRotateType", "3"},
                                                              {"bSameSize", "1"}, {"nMinAngle", "0.017"},
                                                              {"nMaxAngle", "0.3"}});
    auto* step = dynamic_cast<CRURuzuAutoProcess*>(holder.m_pProcess.get());
    ASSERT_TRUE(step);
    const CRawImage photo = Pattern(700, 800);
    // With direction 0 the turn comes from IPJudgeTextDirect instead of the crop region.
    cropper.direction = 0;
    cropper.judged = 1;
    cropper.turn = 2;
    cropper.landscape = true;
    cropper.region = {0, 0, 640, 480};
    CRawImage first(photo);
    step->Process(first);
    cropper.landscape = false;
    CRawImage second(photo);
    step->Process(second);
    // Rotate type 3 is narrowed to 2 for the landscape card and to 1 for the portrait one. Storing
    // the narrowed value in the step would spoil the second card, hence the check that the field
    // is still 3.
    EXPECT_EQ(cropper.judgeTypes, (std::vector<int>{2, 1}));  // each card narrowed on its own
    EXPECT_EQ(step->m_nRotateType, 3);
    cropper.direction = 1;
    CRawImage plain(photo);
    step->Process(plain);
    // A judged turn of 2 means a half turn, Rotate option 2, whereas direction code 2 from the
    // crop region means option 3.
    EXPECT_TRUE(testsupport::SamePixels(second, Turned(plain, 2)));

    // Tilt bounds are inclusive: an angle equal to the minimum is rotated away.
    cropper.angle = 0.017f;
    // The cropper reports a float, and 0.017f widened to double is not the double 0.017 read from
    // the attribute. Widening the same float makes the two exactly equal, so the bound itself is
    // tested.
    step->m_nMinAngle = static_cast<double>(0.017f);
    CRawImage tilted(photo);
    step->Process(tilted);
    EXPECT_FALSE(testsupport::SamePixels(tilted, plain));
}

TEST(CardAutoProcessEx, SwitchesAndSizes) {
    ScriptedCropper noCard;
    noCard.count = 0;
    CropperScope scope(&noCard);
    CAutoProcess holder = ReadAuto(22, "CRURuzuAutoProcessEx", {{"nCropType", "0"}, {"nWidth", "0"}, {"bResize", "1"}});
    auto* step = dynamic_cast<CRURuzuAutoProcessEx*>(holder.m_pProcess.get());
    ASSERT_TRUE(step);
    // A width of 0 in the element is replaced by 1280.
    EXPECT_EQ(step->m_nWidth, 1280);
    EXPECT_EQ(step->m_nRotateType, 0);  // absent reads as 0
    struct Row { int type, mode; bool before[3]; bool after[3]; };
    // Switches are in the order crop, rotate, tilt. Type 5 gives crop and tilt without rotate in
    // mode 1, and rotate alone in mode 0 from all on; type 0 in mode 0 clears all three; types 8
    // and -1 leave them as they were.
    const Row rows[] = {
        {5, 1, {false, true, false}, {true, false, true}}, {5, 0, {true, true, true}, {false, true, false}},
        {0, 0, {true, true, true}, {false, false, false}}, {8, 1, {true, false, true}, {true, false, true}},
        {-1, 1, {false, true, false}, {false, true, false}},
    };
    for (const Row& row : rows) {
        // Set afresh because SetProcessType changes the same step that the previous row left
        // behind.
        step->m_bCrop = row.before[0];
        step->m_bRotate = row.before[1];
        step->m_bTilt = row.before[2];
        holder.SetProcessType(row.type, row.mode);
        EXPECT_EQ(step->m_bCrop, row.after[0]) << row.type << "/" << row.mode;
        EXPECT_EQ(step->m_bRotate, row.after[1]) << row.type << "/" << row.mode;
        EXPECT_EQ(step->m_bTilt, row.after[2]) << row.type << "/" << row.mode;
    }

    // Without the cropper: resize only; colour and work images agree afterwards.
    step->m_bCrop = step->m_bRotate = step->m_bTilt = false;
    std::vector<CRawImagePlus> images = ImageSet({Pattern(640, 480)});
    EXPECT_EQ(holder.m_pProcess->ProcessImageALL(images, 0), 0);
    EXPECT_EQ(images[0].m_WorkImage.m_nWidth, 1280);
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_ColorImage, images[0].m_WorkImage));

    // With the cropper but no card: unchanged.
    step->m_bCrop = true;
    CRawImage image = Pattern(300, 200);
    EXPECT_EQ(step->Process(image), 0);
    // Resizing is still switched on, yet the width stays 300 instead of 1280: finding no card
    // skips the resize too.
    EXPECT_EQ(image.m_nWidth, 300);
}

TEST(CardAutoProcessEx2, HandedInRectangle) {
    CAutoProcess holder = ReadAuto(23, "CRURuzuAutoProcessEx2", {{"nCropType", "4"}, {"bIs180Rotate", "1"},
                                                                 {"nMinAngle", "0.017"}, {"nMaxAngle", "0.3"}});
    auto* step = dynamic_cast<CRURuzuAutoProcessEx2*>(holder.m_pProcess.get());
    ASSERT_TRUE(step);
    int type = 0;
    // The variables start at values opposite to the expected ones, so the checks fail if the call
    // leaves one unwritten.
    bool turn = false, valid = true;
    holder.GetAutoProcessInfo(type, turn, valid);
    EXPECT_EQ(type, 4);
    EXPECT_TRUE(turn);
    EXPECT_FALSE(valid);

    const CRawImage photo = Pattern(300, 200);
    struct Case { tagRECT rect; int answer; };
    // Right and bottom are exclusive: 300 x 200 covers the whole picture and passes, while 301 or
    // 201 is refused. Empty, reversed and negative rectangles are refused as well.
    const Case cases[] = {{{0, 0, 300, 200}, 0}, {{10, 20, 110, 80}, 0}, {{0, 0, 301, 200}, -1},
                          {{0, 0, 300, 201}, -1}, {{50, 50, 50, 80}, -1}, {{60, 50, 40, 80}, -1},
                          {{-5, 0, 100, 100}, -1}, {{0, 0, 0, 0}, -1}};
    for (const Case& c : cases) {
        holder.SetCropInfo(c.rect, false, 0.0f);
        CRawImage image(photo);
        EXPECT_EQ(step->Process(image), c.answer) << c.rect.left << "," << c.rect.right;
        if (c.answer == 0) {
            EXPECT_EQ(image.m_nWidth, c.rect.right - c.rect.left);
            EXPECT_EQ(image.m_nHeight, c.rect.bottom - c.rect.top);
        } else {
            EXPECT_TRUE(testsupport::SamePixels(image, photo));
        }
    }
    // Turned over on request; an angle at the bound is not rotated away (exclusive bounds).
    holder.SetCropInfo({10, 20, 110, 80}, true, 0.017f);
    // Same float widening as for the inclusive bound, but here equality must leave the tilt alone.
    step->m_nMinAngle = static_cast<double>(0.017f);
    CRawImage image(photo), plain;
    EXPECT_EQ(step->Process(image), 0);
    CRawImage source(photo);
    source.Crop(&plain, {10, 20, 110, 80});
    // The expected picture is the bare crop after a half turn, so any tilt correction would show
    // up as a difference.
    EXPECT_TRUE(testsupport::SamePixels(image, Turned(plain, 2)));

    // A refused rectangle over a set: still marked, colour = work, answer 0.
    holder.SetCropInfo({0, 0, 900, 900}, false, 0.0f);
    std::vector<CRawImagePlus> images = ImageSet({photo});
    // Process answers -1 for a rectangle beyond the 300 x 200 picture, but the run over the set
    // does not pass that on; index 0 still enters the processed list.
    EXPECT_EQ(holder.m_pProcess->ProcessImageALL(images, 0), 0);
    EXPECT_EQ(step->m_vecProcessed, std::vector<int>{0});
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_ColorImage, photo));
}
