// CEnhancement: whitens the paper of a colour document image and darkens its ink.
//
// The pixels go to hue, saturation and value planes; a grey closing of the value plane (41 x 41
// square) estimates the brightness of the paper under every pixel, and each value V becomes
// k V / background with the gain k = strength + 193 (293 for a strength outside 0 .. 100).  Hue
// and saturation are kept, so grey stays grey.  A dark image (grey mean at most 140) is enhanced
// as its negative: the source is inverted in place, enhanced, and the result inverted back, so
// ProcessTo leaves such a source inverted while the in-place form leaves no inversion behind.
//
// The HSV helpers work on planes of width x height floats holding integers 0 .. 255 (rows
// packed) and on pixel blocks of 24-bit rows, each row DWORD-aligned; the bytes of a pixel enter
// the hexcone formulas in memory order and come back in the same order.
#pragma once

#include "imagelib/ImageProcessor.h"

class CEnhancement : public CImageProcessor {
public:
    explicit CEnhancement(CRawImage* source) : CImageProcessor(source) {}

    // 0 .. 100; any other value counts as 100.  Until it is set the strength counts as 100.
    void SetParams(int strength) { m_nStrength = strength; }

    // dst becomes the enhanced image: 24 bits, the source's size (kept resolution when dst
    // already has that geometry, else the source's x resolution): 1.  0, with nothing changed,
    // for a missing or aliased destination or a source that is not a non-empty 24-bit image; 0
    // when dst cannot be allocated.
    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunInPlace(*this); }

    // 1 when the grey mean (filter code 0 for a 24-bit image) is below 141, also for an 8-bit
    // image without pixels; 0 otherwise and for images that are not 8-bit after that conversion.
    static int IsBlackImage(CRawImage image);

    // Pixel block to hue, saturation and value planes (each 0 .. 255) and back.  Nothing is done
    // for a null pointer or a non-positive size.
    static void RGB2HSV(unsigned char* pixels, int width, int height, float* hue, float* saturation, float* value);
    static void HSV2RGB(unsigned char* pixels, int width, int height, float* hue, float* saturation, float* value);
    // A new byte plane of the plane's values truncated, to be released with free(); null for a
    // null plane, a non-positive size or exhausted memory.
    static unsigned char* getUcharV(float* plane, int width, int height);
    // output = k value / background (0 where the background is 0), k from the strength as above.
    static void whiteAdjusted(float* value, unsigned char* background, float* output, int width, int height,
                              int strength);

    // One pixel's three components (0 .. 255) to hue, saturation and value in 0 .. 1.
    static void rgbToHsv_pix(int first, int second, int third, float& hue, float& saturation, float& value);
    // Hue, saturation and value in 0 .. 1 to three components 0 .. 255 (whole numbers).
    static void hsvToRgb_pix(float hue, float saturation, float value, float& first, float& second, float& third);
    static float threeway_max(float a, float b, float c);
    static float threeway_min(float a, float b, float c);

private:
    int m_nStrength = 100;
};
