/*
 * Checks cropping and mirroring of 1-, 8- and 24-bit images by tracing output pixels back to the
 * source pixel they must come from. Sample builds a patterned source, a processor takes a pointer
 * to it, and ProcessTo fills a separate image while Process changes the source itself. PixelAt
 * folds a pixel into one int so that the same loops serve all three depths, and PaddingClear looks
 * behind the pixels, where a pixel comparison sees nothing. Refused calls are recognised by a
 * result of 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TestSupport.h"
#include "imagelib/Cropper.h"
#include "imagelib/Flip.h"

using testsupport::Black;
using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

// Different steps per column, row and channel make a shifted or channel-swapped copy show up: (1,
// 1, 2) gives 37 + 11 + 10 = 58, its left neighbour 21.
int Pattern(int x, int y, int c) { return (x * 37 + y * 11 + c * 5) & 0xFF; }
// Nonzero means black. The unused third parameter gives it the signature of Pattern, so that both
// fit the conditional in Sample.
int BitPattern(int x, int y, int) { return ((x * 7 + y * 3) % 5 == 0) || (x % 11 == 3); }

CRawImage Sample(int width, int height, int bits) {
    return MakeImage(width, height, bits, bits == 1 ? BitPattern : Pattern, 200);
}

// The pixel at (x, y) of any depth, as one comparable value.
int PixelAt(const CRawImage& image, int x, int y) {
    if (image.m_nBitCount == 1) return Black(image, x, y);
    const int bytes = image.m_nBitCount / 8;
    int v = 0;
    // The first byte ends up highest: bytes 1, 2, 3 give 0x010203, so two values are equal only
    // when all channels are.
    for (int c = 0; c < bytes; ++c) v = (v << 8) | image.m_ppRows[y][x * bytes + c];
    return v;
}

// The padding after the pixels of every row is zero (bits past the width at 1 bit).
bool PaddingClear(const CRawImage& image) {
    for (int y = 0; y < image.m_nHeight; ++y) {
        if (image.m_nBitCount == 1) {
            // Counts in bits to the end of the stored row, which covers the rest of a partly used
            // byte as well as whole spare bytes.
            for (int x = image.m_nWidth; x < image.m_nRowBytes * 8; ++x) {
                if (Black(image, x, y)) return false;
            }
        } else {
            // Starts at the first byte behind the pixels: 13 pixels at 24 bits give 13 * 24 / 8 =
            // 39.
            for (int i = image.m_nWidth * image.m_nBitCount / 8; i < image.m_nRowBytes; ++i) {
                if (image.m_ppRows[y][i]) return false;
            }
        }
    }
    return true;
}

// Right and bottom are exclusive: (3, 2, 13, 9) crops to 10 by 7.
tagRECT Rect(int64_t l, int64_t t, int64_t r, int64_t b) { return tagRECT{l, t, r, b}; }

}  // namespace

TEST(Cropper, ClampsTheRectangleToTheImage) {
    for (int bits : {1, 8, 24}) {
        CRawImage source = Sample(30, 20, bits);
        source.m_nLightType = 4;
        struct Case { tagRECT rect; int result, width, height; };
        const Case cases[] = {
            {Rect(-10, -10, 40, 30), 1, 30, 20},  // clamped to the whole image
            {Rect(5, 5, 5, 20), 1, 0, 0},         // equal edges: zero width, an empty image
            {Rect(3, 4, 17, 4), 1, 0, 0},
            {Rect(-5, 2, 9, 50), 1, 9, 18},
        };
        // The last case traced: (-5, 2, 9, 50) on a 30 by 20 image is clamped to (0, 2, 9, 20),
        // hence 9 by 18.
        for (const Case& c : cases) {
            CCropper cropper(&source);
            cropper.SetRect(c.rect);
            CRawImage dst;
            ASSERT_EQ(cropper.ProcessTo(&dst), c.result);
            EXPECT_EQ(dst.m_nWidth, c.width);
            EXPECT_EQ(dst.m_nHeight, c.height);
            EXPECT_EQ(dst.m_nLightType, 4);
            // An empty result still answers 1 and carries the light type, but it has no pixels to
            // compare.
            if (c.width == 0 || c.height == 0) {
                EXPECT_TRUE(dst.IsEmpty());
                continue;
            }
            EXPECT_EQ(dst.m_nBitCount, bits);
            EXPECT_EQ(dst.m_nXDpi, 200);
            // Output pixel (0, 0) comes from the clamped corner, not from the requested one.
            const int64_t left = std::max<int64_t>(c.rect.left, 0), top = std::max<int64_t>(c.rect.top, 0);
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    ASSERT_EQ(PixelAt(dst, x, y), PixelAt(source, x + left, y + top)) << bits << " bits";
                }
            }
            EXPECT_TRUE(PaddingClear(dst));
        }
    }
}

TEST(Cropper, RefusalsLeaveTheDestinationUntouched) {
    CRawImage source = Sample(30, 20, 8);
    CRawImage dst = MakeImage(4, 4, 8, [](int, int, int) { return 7; });
    dst.m_nLightType = 3;

    CCropper inverted(&source);
    // Left beyond right is refused, whereas equal edges count as a successful empty crop.
    inverted.SetRect(Rect(20, 0, 10, 5));
    EXPECT_EQ(inverted.ProcessTo(&dst), 0);
    EXPECT_EQ(inverted.ProcessTo(nullptr), 0);

    // A depth the crop cannot copy is a refusal, not an empty success.
    CRawImage yuy2;
    yuy2.InitYUY2(16, 4, 16);
    CCropper unsupported(&yuy2);
    // The rectangle lies inside the frame, so only the depth can cause the refusal.
    unsupported.SetRect(Rect(0, 0, 8, 2));
    EXPECT_EQ(unsupported.ProcessTo(&dst), 0);

    CRawImage empty;
    CCropper none(&empty);
    EXPECT_EQ(none.ProcessTo(&dst), 0);

    // The same destination went through all the refused calls, so one check at the end covers them
    // together.
    EXPECT_EQ(dst.m_nWidth, 4);
    EXPECT_EQ(dst.m_nLightType, 3);
    EXPECT_EQ(dst.m_ppRows[3][3], 7);
}

TEST(Cropper, OneBitCropsAreBitExactAtEveryOffset) {
    CRawImage source = Sample(77, 5, 1);
    // Set the source padding, which must never leak into a crop.
    for (int y = 0; y < 5; ++y) source.m_ppRows[y][9] |= 0x07;
    // Sixteen offsets try each bit shift within a byte twice, starting in the first and in the
    // second byte.
    for (int left = 0; left < 16; ++left) {
        // Small widths are tried one by one, larger ones in steps of 7. Left 1 with width 76 ends
        // at pixel 76, right beside the padding bits set above.
        for (int width = 1; width <= 77 - left; width += (width < 20 ? 1 : 7)) {
            CCropper cropper(&source);
            cropper.SetRect(Rect(left, 1, left + width, 4));
            CRawImage dst;
            ASSERT_EQ(cropper.ProcessTo(&dst), 1);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(Black(dst, x, y), Black(source, left + x, y + 1)) << left << "+" << width;
                }
            }
            ASSERT_TRUE(PaddingClear(dst)) << left << "+" << width;
        }
    }
}

TEST(Cropper, InPlaceAndReusedDestinations) {
    CRawImage source = Sample(30, 20, 24);
    CRawImage expected;
    CCropper cropper(&source);
    cropper.SetRect(Rect(3, 2, 13, 9));
    ASSERT_EQ(cropper.ProcessTo(&expected), 1);

    // A destination of the same geometry holding other pixels is rewritten in full.
    CRawImage reused = MakeImage(10, 7, 24, [](int, int, int) { return 0xEE; });
    // Fills the padding too, so that the comparison of whole rows below notices any byte the crop
    // leaves alone.
    std::fill(reused.m_pBits, reused.m_pBits + reused.m_nRowBytes * 7, 0xEE);
    ASSERT_EQ(cropper.ProcessTo(&reused), 1);
    EXPECT_EQ(std::memcmp(reused.m_pBits, expected.m_pBits, static_cast<size_t>(expected.m_nRowBytes) * 7), 0);

    // Must come last, because it replaces the source that the calls above read.
    EXPECT_EQ(cropper.Process(), 1);
    EXPECT_TRUE(SamePixels(source, expected));
}

TEST(Flip, MirrorsMovePixelsAndAreInvolutions) {
    for (int bits : {1, 8, 24}) {
        for (int width : {1, 7, 8, 13, 16, 33}) {
            CRawImage source = Sample(width, 6, bits);
            if (bits == 1) {
                // Width 13 gives 0xFF >> 5 = 0x07 in byte 1, the three bits behind pixel 12. For a
                // multiple of 8 the whole next byte is set, so the row must be longer than its
                // pixels.
                for (int y = 0; y < 6; ++y) source.m_ppRows[y][width / 8] |= 0xFF >> (width % 8);  // padding
            }
            CRawImage hori, vert, back;
            ASSERT_EQ(CFlipHorizon(&source).ProcessTo(&hori), 1);
            ASSERT_EQ(CFlipVert(&source).ProcessTo(&vert), 1);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(PixelAt(hori, x, y), PixelAt(source, width - 1 - x, y)) << bits << "/" << width;
                    ASSERT_EQ(PixelAt(vert, x, y), PixelAt(source, x, 5 - y)) << bits << "/" << width;
                }
            }
            EXPECT_TRUE(PaddingClear(hori));
            EXPECT_TRUE(PaddingClear(vert));
            ASSERT_EQ(CFlipHorizon(&hori).ProcessTo(&back), 1);
            EXPECT_TRUE(SamePixels(back, source));
            ASSERT_EQ(CFlipVert(&vert).ProcessTo(&back), 1);
            EXPECT_TRUE(SamePixels(back, source));
        }
    }
}

TEST(Flip, InPlaceFormsAndRefusals) {
    CRawImage source = Sample(13, 4, 1);
    const bool first = Black(source, 0, 2);
    CRawImage copy = source;
    EXPECT_EQ(CFlipHorizon(&copy).Process(), 1);
    EXPECT_EQ(Black(copy, 12, 2), first);
    // Two vertical flips cancel out, and the horizontal one after them undoes the first, which
    // leads back to the source.
    EXPECT_EQ(CFlipVert(&copy).Process(), 1);
    EXPECT_EQ(CFlipVert(&copy).Process(), 1);
    EXPECT_EQ(CFlipHorizon(&copy).Process(), 1);
    EXPECT_TRUE(SamePixels(copy, source));

    CRawImage empty, dst;
    EXPECT_EQ(CFlipHorizon(&empty).ProcessTo(&dst), 0);
    EXPECT_EQ(CFlipVert(&source).ProcessTo(nullptr), 0);
    // ProcessTo refuses its own source as destination; Process is the form for working in place.
    EXPECT_EQ(CFlipVert(&source).ProcessTo(&source), 0);
    EXPECT_TRUE(dst.IsEmpty());
}
