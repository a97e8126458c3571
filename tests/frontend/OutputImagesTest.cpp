// Output images, the head image and the colour conversion of a kept camera frame.
#include <filesystem>
#include <functional>
#include <vector>

#include "FrontEndFixture.h"
#include "SyntheticCard.h"
#include "crop/AutoCrop.h"
#include "ImageFixtures.h"
#include "frontend/DocumentChecks.h"
#include "frontend/Nv21.h"
#include "kernel/preprocess/WarpSteps.h"

namespace fetest {
namespace {

class OutputImages : public FrontEnd {
protected:
    std::wstring Path(const char* name) const { return testsupport::Wide(dir + "/" + name); }
    bool Exists(const char* name) const { return std::filesystem::exists(dir + "/" + name); }
    static CRawImage Read(const std::string& path) {
        CRawImage image;
        image.Load(path.c_str());
        return image;
    }
    // A kept 24-bit camera frame whose luma is y everywhere and whose chroma is u, v.
    void KeepFrame(int width, int height, unsigned char y, unsigned char u, unsigned char v) {
        KeepFrame(width, height, [y](int, int) { return y; }, u, v);
    }
    // A kept 24-bit camera frame whose luma at (x, y) is luma(x, y).
    void KeepFrame(int width, int height, const std::function<unsigned char(int, int)>& luma, unsigned char u,
                   unsigned char v) {
        const size_t bytes = frontend::Nv21FrameBytes(width, height);
        process->m_pNV21.reset(static_cast<unsigned char*>(std::malloc(bytes)));
        unsigned char* p = process->m_pNV21.get();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p[static_cast<size_t>(y) * width + x] = luma(x, y);
        for (size_t i = static_cast<size_t>(width) * height; i + 1 < bytes; i += 2) p[i] = v, p[i + 1] = u;
        process->m_nNV21Width = width;
        process->m_nNV21Height = height;
        process->m_nNV21Bits = 24;
        process->m_bNV21Kept = true;
    }
};

TEST_F(OutputImages, LightTypesGetTaggedFileNames) {
    process->m_vecImage = {ImageEntry(1, FilledImage(8, 6, 24, 10)), ImageEntry(2, FilledImage(8, 6, 8, 20)), ImageEntry(4, FilledImage(8, 6, 8, 30))};
    process->m_bImageLoaded = true;
    EXPECT_EQ(process->SaveImage(Path("a.jpg").c_str()), 0);
    EXPECT_TRUE(Exists("a.jpg"));
    EXPECT_NEAR(Read(dir + "/aIR.jpg").m_ppRows[0][0], 20, 2);
    EXPECT_NEAR(Read(dir + "/aUV.jpg").m_ppRows[0][0], 30, 2);

    process->m_vecImage = {ImageEntry(4, FilledImage(8, 6, 8, 30))};
    EXPECT_EQ(process->SaveImage(Path("b.jpg").c_str()), 0);
    EXPECT_TRUE(Exists("b.jpg"));
    EXPECT_FALSE(Exists("bUV.jpg"));

    EXPECT_EQ(process->SaveImage(2, 2, Path("c.jpg").c_str()), 1);  // no light type 2 in the set
    process->m_vecImage.push_back(ImageEntry(2, FilledImage(8, 6, 8, 20)));
    EXPECT_EQ(process->SaveImage(2, 4, Path("c.jpg").c_str()), 1);  // index 4 asks for bit depth 0
    EXPECT_EQ(process->SaveImage(2, 2, Path("c.jpg").c_str()), 0);
    process->m_bImageLoaded = false;
    EXPECT_EQ(process->SaveImage(Path("d.jpg").c_str()), 1);
    EXPECT_EQ(process->SaveGrayImage(Path("d.jpg").c_str()), 1);
}

TEST_F(OutputImages, GreyAndRecognitionImages) {
    process->m_vecImage = {ImageEntry(0, FilledImage(8, 6, 24, 90), FilledImage(8, 6, 24, 90)), ImageEntry(1, FilledImage(8, 6, 8, 5),
                                                                                        FilledImage(8, 6, 8, 5))};
    process->m_bImageLoaded = true;
    EXPECT_EQ(process->SaveGrayImage(Path("g.jpg").c_str()), 0);
    EXPECT_EQ(process->m_vecImage.front().m_ColorImage.m_nBitCount, 8);  // the set keeps the grey version
    process->m_nGlobalRatio = 2;
    EXPECT_EQ(process->SaveRecogImage(Path("r.jpg").c_str()), 0);
    // Both go to the same path; the last written (light type 1) is shrunk.
    EXPECT_EQ(Read(dir + "/r.jpg").m_nWidth, 4);
    process->m_vecImage.pop_back();
    EXPECT_EQ(process->SaveRecogImage(Path("r0.jpg").c_str()), 0);
    EXPECT_EQ(Read(dir + "/r0.jpg").m_nWidth, 8);  // light type 0 is written as it is
    EXPECT_EQ(process->SaveRecogGrayImage(Path("rg.jpg").c_str()), 0);
    EXPECT_EQ(Read(dir + "/rg.jpg").m_nBitCount, 8);
    process->m_vecImage.clear();
    EXPECT_EQ(process->SaveRecogImage(Path("x.jpg").c_str()), 1);
    EXPECT_EQ(process->SaveRecogGrayImage(Path("x.jpg").c_str()), 1);
    EXPECT_EQ(process->SaveThaiIDBarCodeImage(Path("x.jpg").c_str()), 1);
}

TEST_F(OutputImages, HeadImageData) {
    int w = 10, h = 10, bits = 24, row = 40;
    std::vector<unsigned char> buffer(400);
    EXPECT_EQ(process->GetHeadImageData(buffer.data(), w, h, bits, row), 1);
    EXPECT_EQ(process->SaveHeadImage(Path("h.jpg").c_str()), 2);
    int l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(process->GetHeadImagePos(l, t, r, b), 0);

    process->SetHeadImage(FilledImage(5, 4, 24, 77));
    w = 4;
    EXPECT_EQ(process->GetHeadImageData(buffer.data(), w, h, bits, row), 2);
    EXPECT_EQ(buffer[0], 0);  // nothing copied
    w = 10;
    EXPECT_EQ(process->GetHeadImageData(nullptr, w, h, bits, row), 2);
    EXPECT_EQ(process->GetHeadImageData(buffer.data(), w, h, bits, row), 0);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(row, 16);  // 15 bytes padded to 16
    EXPECT_EQ(buffer[0], 77);
    EXPECT_EQ(buffer[16 * 4], 0);

    process->m_rcHead.left = 1, process->m_rcHead.top = 2, process->m_rcHead.right = 3, process->m_rcHead.bottom = 4;
    EXPECT_EQ(process->GetHeadImagePos(l, t, r, b), 1);  // no steps: unchanged
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(process->SaveHeadImage(Path("h.jpg").c_str()), 0);
    EXPECT_EQ(Read(dir + "/h.jpg").m_nWidth, 5);
    CRawImage out;
    process->GetHeadImage(out);
    EXPECT_EQ(out.m_nHeight, 4);
}

TEST_F(OutputImages, FrameConversion) {
    for (const auto& [y, u, v, expected] : std::vector<std::tuple<int, int, int, std::vector<int>>>{
             {255, 0, 255, {255, 255, 255}}, {128, 128, 128, {128, 128, 128}}, {0, 255, 0, {0, 0, 0}}}) {
        KeepFrame(4, 4, static_cast<unsigned char>(y), static_cast<unsigned char>(u), static_cast<unsigned char>(v));
        EXPECT_EQ(process->NV21toRGB(), 0);
        ASSERT_EQ(process->m_vecImage.size(), 1u);
        const unsigned char* bgr = process->m_vecImage.front().m_ColorImage.m_ppRows[1];
        EXPECT_EQ(std::vector<int>({bgr[2], bgr[1], bgr[0]}), expected) << y;
        EXPECT_TRUE(process->m_vecImage.front().m_WorkImage.IsEmpty());
    }
}

TEST_F(OutputImages, ChecksConvertAWaitingFrameOnce) {
    KeepFrame(20, 10, 128, 128, 128);
    process->m_nProcessMode = 1;
    process->m_bAutoProcessed = true;
    process->m_rcCard.left = 2, process->m_rcCard.top = 1, process->m_rcCard.right = 12, process->m_rcCard.bottom = 9;
    process->m_nRotateFlag = 2;
    frontend::RefreshFrameColour(*process);
    ASSERT_EQ(process->m_vecImage.size(), 1u);
    EXPECT_EQ(process->m_vecImage.front().m_ColorImage.m_nWidth, 10);
    EXPECT_EQ(process->m_vecImage.front().m_WorkImage.m_nWidth, 10);
    EXPECT_TRUE(process->m_bNV21Converted);
    process->m_vecImage.front().m_ColorImage.Unload();
    frontend::RefreshFrameColour(*process);  // once per frame
    EXPECT_TRUE(process->m_vecImage.front().m_ColorImage.IsEmpty());

    // SaveImage limits the card rectangle to the converted frame first.
    process->m_bNV21Converted = false;
    process->m_rcCard.right = 50;
    EXPECT_EQ(process->SaveImage(Path("f.jpg").c_str()), 0);
    EXPECT_EQ(process->m_rcCard.right, 19);
    EXPECT_EQ(Read(dir + "/f.jpg").m_nWidth, 17);
}

TEST_F(OutputImages, ThaiBarCodeStripIsTheLeftEdgeTurnedClockwise) {
    // Blue and green carry each pixel's source column (halved) and row, so the written strip
    // tells where its pixels came from.
    const CRawImage photo = testsupport::MakeImage(400, 150, 24, [](int x, int y, int c) {
        return c == 0 ? x / 2 : c == 1 ? y : 7;
    });
    process->m_vecImage = {ImageEntry(1, photo)};
    process->m_bImageLoaded = true;
    ASSERT_EQ(process->SaveThaiIDBarCodeImage(Path("bar.jpg").c_str()), 0);
    // The strip (400/64, 150/5) .. (400/10, 14*150/15) = (6, 30) .. (40, 140), turned clockwise:
    // 110 wide, 34 high, the strip's bottom-left corner at the top-left (written as JPEG, so
    // the values are compared within a small tolerance).
    const CRawImage strip = Read(dir + "/bar.jpg");
    ASSERT_EQ(strip.m_nWidth, 110);
    ASSERT_EQ(strip.m_nHeight, 34);
    ASSERT_EQ(strip.m_nBitCount, 24);
    struct Probe {
        int x, y, srcX, srcY;
    };
    for (const Probe& p : {Probe{0, 0, 6, 139}, Probe{109, 0, 6, 30}, Probe{0, 33, 39, 139}, Probe{109, 33, 39, 30},
                           Probe{50, 10, 16, 89}}) {
        const unsigned char* px = strip.m_ppRows[p.y] + p.x * 3;
        EXPECT_NEAR(px[0], p.srcX / 2, 4) << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.srcY, 4) << p.x << "," << p.y;
    }
    EXPECT_EQ(process->m_vecImage.front().m_ColorImage.m_nWidth, 400);  // the set is left as it was

    // Too narrow for a strip (9 / 10 = 0): nothing is written.
    process->m_vecImage = {ImageEntry(1, FilledImage(9, 150, 24, 50))};
    EXPECT_EQ(process->SaveThaiIDBarCodeImage(Path("none.jpg").c_str()), 1);
    EXPECT_FALSE(Exists("none.jpg"));
}

TEST_F(OutputImages, ThaiBarCodeStripOfAWaitingFrameUsesTheColourFrame) {
    // Columns 10 .. 63 of the colour frame form the strip: dark on its first 26 columns.
    KeepFrame(640, 100, [](int x, int) { return static_cast<unsigned char>(x < 36 ? 30 : 220); }, 128, 128);
    process->m_vecImage = {ImageEntry(1, FilledImage(8, 8, 8, 0))};  // the grey frame of the intake
    process->m_bImageLoaded = true;
    process->m_nProcessMode = 1;
    process->m_bAutoProcessed = true;
    process->m_rcCard.right = 640, process->m_rcCard.bottom = 100;
    ASSERT_EQ(process->SaveThaiIDBarCodeImage(Path("frame.jpg").c_str()), 0);
    EXPECT_TRUE(process->m_bNV21Converted);
    const CRawImage strip = Read(dir + "/frame.jpg");
    ASSERT_EQ(strip.m_nWidth, 93 - 20);   // rows 100/5 .. 14*100/15
    ASSERT_EQ(strip.m_nHeight, 64 - 10);  // columns 640/64 .. 640/10
    ASSERT_EQ(strip.m_nBitCount, 24);
    EXPECT_NEAR(strip.m_ppRows[2][30 * 3 + 1], 30, 8);    // source column 12
    EXPECT_NEAR(strip.m_ppRows[51][30 * 3 + 1], 220, 8);  // source column 61
}

// A step whose mapping back is given by a function (the images are not looked at).
class MappingStep : public libRURuzuKernal::CProcessImgBase {
public:
    explicit MappingStep(std::function<void(tagPOINT&)> back) : m_back(std::move(back)) {}
    bool Read(libRURuzuKernal::CMarkup&) override { return false; }
    int Process(CRawImage&) override { return 0; }
    int ProcessImageALL(std::vector<libRURuzuKernal::CRawImagePlus>&, int) override { return 0; }
    int InverseMappingPoint(std::vector<libRURuzuKernal::CRawImagePlus>&, tagPOINT& point) override {
        m_back(point);
        return 1;
    }
    std::unique_ptr<libRURuzuKernal::CProcessImgBase> Clone() const override {
        return std::make_unique<MappingStep>(*this);
    }

private:
    std::function<void(tagPOINT&)> m_back;
};

libRURuzuKernal::CProcessImage Step(std::function<void(tagPOINT&)> back) {
    libRURuzuKernal::CProcessImage step;
    step.m_pProcess = std::make_unique<MappingStep>(std::move(back));
    return step;
}

TEST_F(OutputImages, RectanglesMapBackThroughTheStepsLastFirst) {
    // Undoing a step that moved the image 10 to the left, and one that halved it.
    auto shifted = [](tagPOINT& p) { p.x += 10; };
    auto halved = [](tagPOINT& p) { p.x *= 2, p.y *= 2; };
    auto sheared = [](tagPOINT& p) { p.y += p.x; };
    struct Case {
        const char* name;
        std::vector<libRURuzuKernal::CProcessImage> steps;
        std::vector<int64_t> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"none", {}, {10, 20, 30, 60}});
    cases.push_back({"shift", {Step(shifted)}, {20, 20, 40, 60}});
    // Shifted, then halved: the halving is undone first.
    cases.push_back({"shift then halve", {Step(shifted), Step(halved)}, {30, 40, 70, 120}});
    cases.push_back({"halve then shift", {Step(halved), Step(shifted)}, {40, 40, 80, 120}});
    // The sheared corners: left-top (10, 30), right-top (30, 50), left-bottom (10, 70),
    // right-bottom (30, 90); top from the two top corners, bottom from the two bottom ones.
    cases.push_back({"shear", {Step(sheared)}, {10, 30, 30, 90}});
    process->SetHeadImage(FilledImage(4, 4, 8, 1));
    process->m_rcHead = tagRECT{10, 20, 30, 60};
    for (Case& c : cases) {
        process->m_vecTemplateProcess = std::move(c.steps);
        tagRECT out;
        EXPECT_EQ(process->InverseMappingRect(tagRECT{10, 20, 30, 60}, out), 1);
        EXPECT_EQ(std::vector<int64_t>({out.left, out.top, out.right, out.bottom}), c.expected) << c.name;
        int l = 0, t = 0, r = 0, b = 0;
        EXPECT_EQ(process->GetHeadImagePos(l, t, r, b), 1);
        EXPECT_EQ(std::vector<int64_t>({l, t, r, b}), c.expected) << c.name;
    }
}

// The frame of the perspective tests: 64 x 48, dark left half, bright right half, grey chroma.
constexpr int kFrameW = 64, kFrameH = 48;
constexpr unsigned char kDark = 40, kBright = 200;

TEST_F(OutputImages, FrameRefreshStraightensByTheConfirmedCorners) {
    struct Case {
        const char* name;
        int stepWidth;   // the confirmed perspective step's size (0: no step)
        int stepHeight;
        int rotateFlag;  // 2: the card lies upside down
        int width, height;
        bool darkLeft;
    };
    const std::vector<Case> cases = {
        {"kept step", 40, 30, 0, 40, 30, true},
        {"no step", 0, 0, 0, 896, 569, true},
        {"kept step, half turn", 40, 30, 2, 40, 30, false},
        // A step without a size warps nothing: the frame stays as converted.
        {"step of no size", -1, 0, 0, kFrameW, kFrameH, true},
    };
    const int corners[8] = {0, 0, kFrameW - 1, 0, 0, kFrameH - 1, kFrameW - 1, kFrameH - 1};
    for (const Case& c : cases) {
        KeepFrame(kFrameW, kFrameH, [](int x, int) { return x < kFrameW / 2 ? kDark : kBright; }, 128, 128);
        process->m_bNV21Converted = false;
        process->m_bPerspectiveFound = true;
        process->m_perspectiveStep = frontend::PerspectiveStepCopy{};
        if (c.stepWidth != 0) {
            process->m_perspectiveStep.bPresent = true;
            process->m_perspectiveStep.nWidth = c.stepWidth;
            process->m_perspectiveStep.nHeight = c.stepHeight;
            const int dst[8] = {0, 0, c.stepWidth - 1, 0, 0, c.stepHeight - 1, c.stepWidth - 1, c.stepHeight - 1};
            std::copy(dst, dst + 8, process->m_perspectiveStep.nCorners);
        }
        std::copy(corners, corners + 8, process->m_nCorners);
        process->m_rcCard = tagRECT{1, 1, 5, 5};  // not used on this road
        process->m_nRotateFlag = c.rotateFlag;
        EXPECT_EQ(process->NV21toRGBProcess(), 0);
        ASSERT_EQ(process->m_vecImage.size(), 1u) << c.name;
        const frontend::ImageSetEntry& entry = process->m_vecImage.front();
        ASSERT_EQ(entry.m_ColorImage.m_nWidth, c.width) << c.name;
        ASSERT_EQ(entry.m_ColorImage.m_nHeight, c.height) << c.name;
        EXPECT_TRUE(testsupport::SamePixels(entry.m_ColorImage, entry.m_WorkImage)) << c.name;
        const int y = c.height / 2;
        const unsigned char left = entry.m_ColorImage.m_ppRows[y][(c.width / 8) * 3];
        const unsigned char right = entry.m_ColorImage.m_ppRows[y][(c.width * 7 / 8) * 3];
        // The warp's interpolation may lose a level or two.
        EXPECT_NEAR(left, c.darkLeft ? kDark : kBright, 3) << c.name;
        EXPECT_NEAR(right, c.darkLeft ? kBright : kDark, 3) << c.name;
        EXPECT_TRUE(process->m_bNV21Converted);
    }
}

TEST_F(OutputImages, ConfirmedPerspectiveStepOutlivesTheTemplates) {
    // A camera frame: a light card with a number line warped into a dark 1280 x 720 frame at these
    // corners, found by the image-processing side's video road for general cards (method 7).
    const double at[4][2] = {{260, 120}, {1010, 128}, {255, 595}, {1005, 602}};
    CRawImage card = FilledImage(856, 540, 8, 230);
    for (int i = 0; i < 18; ++i)
        for (int y = 450; y < 480; ++y)
            for (int x = 300 + i * 28; x < 320 + i * 28; ++x) card.m_ppRows[y][x] = 10;
    process->m_bInit = true;
    process->m_vecImage = {ImageEntry(0, testsupport::WarpCardPhoto(card, 1280, 720, 8, at, 40))};
    process->m_bImageLoaded = true;
    process->m_nProcessMainID = 2;
    process->m_nProcessMode = 1;
    process->SetVideoStreamCropType(1);
    auto warp = std::make_unique<libRURuzuKernal::PerspectiveTransformRURuzu>();
    warp->m_nType = 7;
    warp->m_nWidth = 856;
    warp->m_nHeight = 540;
    warp->CalculateDestImageCrossCorners();
    std::vector<libRURuzuKernal::CAutoProcess> steps;
    steps.push_back(AutoStep(24, std::move(warp)));
    process->m_vecTemplate.push_back(StepGroup(2, 1, std::move(steps)));
    ASSERT_GT(process->ConfirmSideLineEx(0), 0);
    process->m_vecTemplate.clear();  // the templates are released (or reloaded) before the colour is wanted

    // The kept frame: dark left of the card's middle, bright right of it.
    KeepFrame(1280, 720, [](int x, int) { return x < 632 ? kDark : kBright; }, 128, 128);
    process->m_bAutoProcessed = true;
    frontend::RefreshFrameColour(*process);
    const CRawImage& colour = process->m_vecImage.front().m_ColorImage;
    ASSERT_EQ(colour.m_nWidth, 856);
    ASSERT_EQ(colour.m_nHeight, 540);
    EXPECT_NEAR(colour.m_ppRows[270][80 * 3], kDark, 3);
    EXPECT_NEAR(colour.m_ppRows[270][780 * 3], kBright, 3);
}

TEST_F(OutputImages, SaversAnswerFailureWhenNothingWasWritten) {
    // Every saver, with a set it could write, given a path no file can be written to.
    struct Saver {
        const char* name;
        int (CProcess::*save)(const wchar_t*);
    };
    const std::vector<Saver> savers = {{"SaveImage", &CProcess::SaveImage},
                                       {"SaveGrayImage", &CProcess::SaveGrayImage},
                                       {"SaveRecogImage", &CProcess::SaveRecogImage},
                                       {"SaveRecogGrayImage", &CProcess::SaveRecogGrayImage},
                                       {"SaveThaiIDBarCodeImage", &CProcess::SaveThaiIDBarCodeImage}};
    std::filesystem::create_directories(dir + "/folder.jpg");
    fixtures::WriteFile(dir + "/plain", fixtures::Bytes{'x'});
    const std::wstring missingFolder = Path("no/such/folder/a.jpg");
    const std::wstring aFolder = Path("folder.jpg");
    const std::wstring underAFile = Path("plain/a.jpg");
    const std::vector<std::pair<const char*, const wchar_t*>> paths = {
        {"null", nullptr}, {"empty", L""}, {"missing folder", missingFolder.c_str()},
        {"a folder", aFolder.c_str()}, {"under a plain file", underAFile.c_str()}};
    for (const Saver& saver : savers) {
        for (const auto& path : paths) {
            process->m_vecImage = {ImageEntry(1, FilledImage(200, 100, 24, 90), FilledImage(200, 100, 24, 90))};
            process->m_bImageLoaded = true;
            EXPECT_EQ((process.get()->*saver.save)(path.second), 1) << saver.name << ", " << path.first;
        }
        // The same set and a writable path: written.
        EXPECT_EQ((process.get()->*saver.save)(Path("ok.jpg").c_str()), 0) << saver.name;
        EXPECT_TRUE(Exists("ok.jpg")) << saver.name;
        std::filesystem::remove(dir + "/ok.jpg");
    }
    // The depth form: an image matched but not written is not "written".
    process->m_vecImage = {ImageEntry(1, FilledImage(8, 6, 24, 90))};
    EXPECT_EQ(process->SaveImage(1, 1, missingFolder.c_str()), 1);
    EXPECT_EQ(process->SaveImage(1, 1, nullptr), 1);
}

TEST_F(OutputImages, ConstantAnswers) {
    EXPECT_EQ(process->SetIOStatus(3, true), 1);
    EXPECT_EQ(process->IsCardOn(), -1);
    EXPECT_EQ(process->AcquireImage(1), 0);
    // Kind 0 switches the automatic crop's verification; other kinds change nothing.
    EXPECT_EQ(process->SetParameterCommon(0, 0, 1, 2), 0);
    EXPECT_TRUE(CAutoCrop::m_bIsVerification);
    CAutoCrop::ResetVerification();
    EXPECT_EQ(process->SetParameterCommon(0, 1, 1, 2), 0);
    EXPECT_FALSE(CAutoCrop::m_bIsVerification);
}

}  // namespace
}  // namespace fetest
