// Cropping and rotation of the image set (the automatic crop on the image-processing side
// itself), the brightness-edge crops, the resize, and the passport reader's crop by the
// image-processing side's border detector on rendered infrared captures.
#include <cmath>
#include <vector>

#include "FrontEndFixture.h"
#include "CardOnPage.h"
#include "GeneralDictionary.h"
#include "ipapi/IPRecog.h"
#include "kernel/preprocess/CropSteps.h"
#include "ipapi/ImageProcess.h"
#include "tools/render/GlyphRender.h"

namespace fetest {
namespace {

class CropRotate : public FrontEnd {
protected:
    void Load(std::vector<frontend::ImageSetEntry> set) {
        process->m_vecImage = std::move(set);
        process->m_bImageLoaded = true;
    }
    int Width(size_t i) const { return process->m_vecImage[i].m_ColorImage.m_nWidth; }
};

TEST_F(CropRotate, ProcessImageKinds) {
    Load({ImageEntry(1, FilledImage(20, 10, 24, 100))});
    EXPECT_EQ(process->ProcessImage(4), 1);
    EXPECT_EQ(process->ProcessImage(3), 0);
    EXPECT_EQ(Width(0), 20);
    EXPECT_EQ(CIPRecog::m_nKernalSubType, -1);  // no cropper asked
}

TEST_F(CropRotate, AutoCropKindsAndRegion) {
    Load({ImageEntry(1, FilledImage(20, 10, 24, 100)), ImageEntry(2, FilledImage(20, 10, 8, 50))});
    CIPRecog::m_nKernalSubType = 0;
    EXPECT_EQ(process->AutoCropImage(4), 0);
    EXPECT_EQ(CIPRecog::m_nKernalSubType, 0);  // no cropper asked
    // Each type crops with its kind of cropper; the image-processing side reads with the kernel
    // sub-type of that kind.
    for (const auto& [type, kind] : std::vector<std::pair<int, int>>{{3, 0}, {5, 3}, {6, 4}, {1030, 2}, {1032, 1}}) {
        EXPECT_EQ(libRURuzuKernal::CropperKind(type), kind) << type;
        CIPRecog::m_nKernalSubType = 0;
        EXPECT_EQ(process->AutoCropImage(type), 1);
        EXPECT_EQ(CIPRecog::m_nKernalSubType, kind == 4 ? 17 : kind == 0 ? 18 : 7) << type;
    }
    // Where the cropper finds no card the images stay.
    Load({ImageEntry(1, FilledImage(20, 10, 24, 100)), ImageEntry(2, FilledImage(20, 10, 8, 50))});
    EXPECT_EQ(process->AutoCropImage(3), 1);
    EXPECT_EQ(Width(0), 20);
    EXPECT_EQ(Width(1), 20);
    // Type 2 corrects the tilt between 0.005 and 0.3 radians.
    EXPECT_FLOAT_EQ(m_gImageProcess.m_fTiltMin, 0.01f);
    EXPECT_EQ(process->AutoCropImage(2), 1);
    EXPECT_EQ(m_gImageProcess.m_nTiltParam1, 1);
    EXPECT_EQ(m_gImageProcess.m_nTiltParam2, 1);
    EXPECT_FLOAT_EQ(m_gImageProcess.m_fTiltMin, 0.005f);
    EXPECT_FLOAT_EQ(m_gImageProcess.m_fTiltMax, 0.3f);

    // A card lying on a page: every image of the set is cut to the region the cropper found.
    testsupport::CardOnPageDesc desc;  // the card from (150, 120) to (575, 395)
    const CRawImage page = testsupport::CardOnPage(desc);
    Load({ImageEntry(1, page), ImageEntry(2, page)});
    EXPECT_EQ(process->AutoCropImage(5), 1);
    int l = 0, t = 0, r = 0, b = 0, direction = 0;
    float angle = 0;
    m_gImageProcess.GetCropRegion(0, l, t, r, b, direction, angle);
    // A region of about the card's size inside the page.
    EXPECT_NEAR(r - l, 425, 30);
    EXPECT_NEAR(b - t, 275, 30);
    EXPECT_TRUE(l >= 0 && t >= 0 && r <= 900 && b <= 650);
    CRawImage expected;
    CRawImage(page).Crop(&expected, tagRECT{l, t, r, b});
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(testsupport::SamePixels(process->m_vecImage[i].m_ColorImage, expected)) << i;
    process->m_bImageLoaded = false;
    EXPECT_EQ(process->AutoCropImage(2), 0);
    EXPECT_EQ(process->RotateImage(), 0);
    EXPECT_FALSE(process->AutoRotateImage(3));
    EXPECT_EQ(process->SpecialAutoCropImage(), 0);
    EXPECT_EQ(process->SpecialAutoCropImageEx(), 0);
    EXPECT_EQ(process->SpecialAutoCropImageEx(3), 0);
}

// A page whose lower right region (from 1102, 878) is white in whitePercent of its rows.
CRawImage Page(int whiteRows) {
    CRawImage page = FilledImage(1200, 1000, 8, 40);
    for (int y = 0; y < page.m_nHeight; ++y)
        for (int x = 300; x < 1100; ++x) page.m_ppRows[y][x] = 220;  // a bright card
    for (int y = 878; y < 878 + whiteRows; ++y)
        for (int x = 1102; x < 1199; ++x) page.m_ppRows[y][x] = 255;
    return page;
}

TEST_F(CropRotate, SpecialCropChoice) {
    // The region is (1102, 878) .. (1199, 999): 121 rows.  Sixty-one white rows are more than half.
    for (const auto& [whiteRows, plain] : std::vector<std::pair<int, bool>>{{121, true}, {61, true}, {0, false}}) {
        const CRawImage page = Page(whiteRows);
        CRawImage expected;
        if (plain)
            CProcess::SpecialCropImage(page, expected);
        else
            CProcess::SpecialCropImageEx3(page, expected);
        Load({ImageEntry(1, page), ImageEntry(2, page)});
        EXPECT_EQ(process->SpecialAutoCropImageEx(0), 1);
        EXPECT_EQ(Width(0), expected.m_nWidth) << whiteRows;
        EXPECT_EQ(process->m_vecImage[1].m_ColorImage.m_nHeight, expected.m_nHeight) << whiteRows;
    }
    EXPECT_EQ(process->SpecialAutoCropImageEx(1), 0);
}

TEST_F(CropRotate, BrightnessCropsStayInsideAnySize) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {7, 40}, {64, 9}, {300, 200}}) {
        const CRawImage page = FilledImage(w, h, 24, 128);
        CRawImage out;
        EXPECT_EQ(CProcess::SpecialCropImage(page, out), 1);
        EXPECT_EQ(CProcess::SpecialCropImageEx(page, out), 1);
        EXPECT_EQ(CProcess::SpecialCropImageEx3(page, out), 1);
    }
}

TEST_F(CropRotate, SpecialCropFindsTheCardOnADarkBed) {
    // A bright card at columns 400 .. 1000 and rows 100 .. 800 of a dark scan bed.
    CRawImage page = FilledImage(1100, 900, 8, 20);
    for (int y = 100; y < 800; ++y)
        for (int x = 400; x < 1000; ++x) page.m_ppRows[y][x] = 210;
    CRawImage out;
    CProcess::SpecialCropImageEx(page, out);
    EXPECT_LT(out.m_nWidth, 1100);
    EXPECT_LT(out.m_nHeight, 900);
}

TEST_F(CropRotate, ResizeLimits) {
    CRawImage wide = FilledImage(1280, 960, 8, 1);
    EXPECT_EQ(CProcess::ResizeImage(wide, 1600, 1200), 0);
    EXPECT_EQ(wide.m_nWidth, 1280);
    CRawImage shortImage = FilledImage(1280, 959, 8, 1);
    EXPECT_EQ(CProcess::ResizeImage(shortImage, 1280, 960), 0);
    EXPECT_EQ(shortImage.m_nHeight, 960);
    EXPECT_EQ(shortImage.m_nWidth, 1281);  // 1280 x 960 / 959 = 1281.33
    CRawImage binary;
    binary.Init(20, 20, 1, 300);
    EXPECT_EQ(CProcess::ResizeImage(binary, 100, 100), -1);
    EXPECT_EQ(binary.m_nWidth, 20);
}


// An infrared capture of the passport reader: a rendered card of that kind lying at
// {360, 160, 1560, 920} on a dark 1920 x 1080 plate, 500 x 400 dpi.
frontend::ImageSetEntry InfraredScan(int kind, unsigned variant) {
    testsupport::CardOnPageDesc desc;
    desc.pageWidth = 1920;
    desc.pageHeight = 1080;
    desc.kind = kind;
    desc.variant = variant;
    desc.card = tagRECT{360, 160, 1560, 920};
    desc.surface = 60;
    desc.seed = variant + 1;
    frontend::ImageSetEntry entry = ImageEntry(2, testsupport::CardOnPage(desc));
    entry.m_nXResolution = 500;
    entry.m_nYResolution = 400;
    return entry;
}

TEST_F(CropRotate, PassportReaderRefusals) {
    Load({ImageEntry(1, FilledImage(40, 30, 24, 100))});
    EXPECT_EQ(process->CroppingImagePassportReader(), 1);
    Load({ImageEntry(1, FilledImage(40, 30, 24, 100)), ImageEntry(4, FilledImage(40, 30, 24, 100))});
    EXPECT_EQ(process->CroppingImagePassportReader(), 2);  // no infrared image
    // The border detector finds nothing on an image under 800 x 600: the images stay.
    Load({ImageEntry(1, FilledImage(40, 30, 24, 100)), ImageEntry(2, FilledImage(40, 30, 8, 100))});
    EXPECT_EQ(process->CroppingImagePassportReader(), 2);
    EXPECT_EQ(Width(0), 40);
    // A plain plate holds no border line either.
    Load({ImageEntry(1, FilledImage(1920, 1080, 24, 100)), ImageEntry(2, FilledImage(1920, 1080, 8, 60))});
    EXPECT_EQ(process->CroppingImagePassportReader(), 2);
    EXPECT_EQ(Width(0), 1920);
    EXPECT_FALSE(process->m_bBorderExpand);
}

TEST_F(CropRotate, PassportReaderCropsEveryImageToTheWidenedBorder) {
    // Every road of the border detector ends in the card's 1200 x 760 widened by 15 pixels on
    // each side, in every image of the set, which takes the infrared image's resolution.
    struct Case {
        const char* name;
        int kind;
        unsigned variant;
        int turn;        // quarter turns of the whole capture
        int height;      // of the crop
        bool expanded;   // the detector's answer 2
    };
    const std::vector<Case> cases = {
        {"four border lines: perspective", 3, 9, 0, 790, false},
        {"border rectangle: cut out", 1, 0, 0, 786, false},
        // Answer 2 without corners: the set is straightened by the angle, then detected again.
        {"print leaning 2 degrees", 3, 1, 0, 790, false},
        // Answer 2 with corners and the card's direction: cut out and turned upright.
        {"card turned a quarter", 3, 9, 1, 790, true},
        {"card turned three quarters", 3, 9, 3, 790, true},
    };
    for (const Case& c : cases) {
        frontend::ImageSetEntry ir = InfraredScan(c.kind, c.variant);
        if (c.turn != 0) {
            CRawImage turned;
            ir.m_ColorImage.Rotate(&turned, c.turn, 0);
            ir.m_ColorImage = turned;
        }
        const CRawImage& capture = ir.m_ColorImage;
        Load({ImageEntry(1, FilledImage(capture.m_nWidth, capture.m_nHeight, 24, 100)), ir});
        m_gImageProcess.SetExpandCardType(5, 6, 7);
        EXPECT_EQ(process->CroppingImagePassportReader(), 0) << c.name;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(Width(i), 1230, 4) << c.name << i;
            EXPECT_NEAR(process->m_vecImage[i].m_ColorImage.m_nHeight, c.height, 4) << c.name << i;
            EXPECT_EQ(process->m_vecImage[i].m_nXResolution, 500) << c.name << i;
            EXPECT_EQ(process->m_vecImage[i].m_nYResolution, 400) << c.name << i;
        }
        EXPECT_EQ(process->m_bBorderExpand, c.expanded) << c.name;
        // The expand-card setting, zeroed.
        EXPECT_EQ(m_gImageProcess.m_nExpandCardType, 0) << c.name;
        EXPECT_EQ(m_gImageProcess.m_nExpandWidth, 0) << c.name;
        EXPECT_EQ(m_gImageProcess.m_nExpandHeight, 0) << c.name;
    }
}

// A card-sized grey page of rendered text lines.
CRawImage TextPage() {
    CRawImage page = FilledImage(760, 480, 8, 255);
    auto font = render::Font::Open(render::DejaVuSansPath());
    EXPECT_TRUE(font);
    if (!font) return page;
    render::LineOptions options;
    options.pixelSize = 30;
    options.extraSpacing = 3;
    int top = 60;
    for (const char* text : {"Harbour Road Lakeville", "Date of birth 27 June", "Surname Lindqvist",
                             "Given names Sara Maria"}) {
        render::RenderedLine line;
        EXPECT_TRUE(render::RenderLine(*font, render::FromUtf8(text), options, line));
        page.Paste(&line.image, tagPOINT{76, top});
        top += line.image.m_nHeight + 15;
    }
    return page;
}

bool SamePixels(const CRawImage& a, const CRawImage& b) {
    if (a.m_nWidth != b.m_nWidth || a.m_nHeight != b.m_nHeight) return false;
    for (int y = 0; y < a.m_nHeight; ++y)
        if (!std::equal(a.m_ppRows[y], a.m_ppRows[y] + a.m_nWidth, b.m_ppRows[y])) return false;
    return true;
}

TEST_F(CropRotate, UpsideDownSetTurnsEveryImageOnce) {
    // The orientation judgement reads with the recognition kernel's general dictionary.
    const testsupport::GeneralDictionary dictionary(dir + "/engine/");
    const CRawImage upright = TextPage();
    CRawImage turned;
    CRawImage(upright).Rotate(&turned, 2, 0);
    for (int road = 0; road < 2; ++road) {
        Load({ImageEntry(1, turned), ImageEntry(2, turned), ImageEntry(4, turned)});
        if (road == 0)
            EXPECT_EQ(process->RotateImage(), 1);
        else
            EXPECT_TRUE(process->AutoRotateImage(2));
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(process->m_vecImage[i].m_ColorImage, upright)) << road << i;
    }
}

}  // namespace
}  // namespace fetest
