// Output images, the head image and the colour conversion of a kept camera frame.
#include <filesystem>
#include <vector>

#include "FrontEndFixture.h"
#include "frontend/DocumentChecks.h"
#include "frontend/Nv21.h"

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
        const size_t bytes = frontend::Nv21FrameBytes(width, height);
        process->m_pNV21.reset(static_cast<unsigned char*>(std::malloc(bytes)));
        unsigned char* p = process->m_pNV21.get();
        std::fill(p, p + static_cast<size_t>(width) * height, y);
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

TEST_F(OutputImages, ConstantAnswers) {
    EXPECT_EQ(process->SetIOStatus(3, true), 1);
    EXPECT_EQ(process->IsCardOn(), -1);
    EXPECT_EQ(process->AcquireImage(1), 0);
    auto& side = UseImageSide();
    EXPECT_EQ(process->SetParameterCommon(0, 0, 1, 2), 0);
    EXPECT_EQ(process->SetParameterCommon(0, 1, 1, 2), 0);
    EXPECT_EQ(side.args, (std::vector<std::vector<int>>{{0, 1}}));
}

}  // namespace
}  // namespace fetest
