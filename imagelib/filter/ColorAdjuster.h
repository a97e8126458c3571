// CColorAdjuster: tone adjustments of 8-bit and 24-bit images through one 256-entry table.
//
//   AdjustColor         dispatches by type: 0 autoContrast, 1 BrightAdjust, 2 ContrastAdjust,
//                       3 ZhiFangChartAdjust; always 1
//   autoContrast        stretches the grey levels between the two clip bounds of the histogram
//                       (levels 0 and 255 not counted) to 0 .. 255
//   BrightAdjust        adds value / 2 (value clamped to -100 .. 100)
//   ContrastAdjust      stretches k .. 255 - k to 0 .. 255, k = value / 2 (negative k compresses)
//   ZhiFangChartAdjust  maps every channel (channel 0) or one colour byte (1 red, 2 green,
//                       3 blue) through a caller's table
//
// With a dst (another image than the source) the dst is initialised to the source's geometry and
// depth (all 0) and only it is written; with NULL the source is adjusted in place.
#pragma once

#include "imagelib/ImageProcessor.h"

class CColorAdjuster : public CImageProcessor {
public:
    explicit CColorAdjuster(CRawImage* source) : CImageProcessor(source) {}

    // The work is done by the named operations.
    int ProcessTo(CRawImage* /*dst*/) override { return 1; }
    int Process() override { return 1; }

    int AdjustColor(CRawImage* dst, int type, int value, unsigned char* table, int channel);
    // 1 stretched; 0 for an empty or 1-bit source, a failed dst or no stretch possible (the
    // image then unchanged, a dst all 0).
    int autoContrast(CRawImage* dst);
    // 1; 0 for depths other than 8 and 24 (after a dst has been initialised) or a failed dst.
    int BrightAdjust(CRawImage* dst, int value);
    int ContrastAdjust(CRawImage* dst, int value);
    // 1 or 0 by channel (see above); 0 for a 1-bit or empty source, a null table or a failed dst.
    int ZhiFangChartAdjust(CRawImage* dst, unsigned char* table, int channel);

private:
    // The output image after the common checks; null when the source is empty or dst fails.
    CRawImage* Output(CRawImage* dst);
    // Maps every channel through a table, for 8-bit and 24-bit images; 0 for other depths.
    int MapAll(CRawImage* dst, const unsigned char* table);
};
