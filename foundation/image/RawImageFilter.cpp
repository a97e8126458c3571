// Filters, tone adjustment, enhancement, colour layers, descreening and stitching of the image
// class.
#include "foundation/image/RawImage.h"
#include "imagelib/filter/Assemble.h"
#include "imagelib/filter/ColorAdjuster.h"
#include "imagelib/filter/DescreenRect.h"
#include "imagelib/filter/Enhancement.h"
#include "imagelib/filter/GammaCorrection.h"
#include "imagelib/filter/GrayProcessor.h"
#include "imagelib/filter/LayerRedBlack.h"
#include "imagelib/filter/MedianFilter.h"

// Tone, blur, edge, layer and stitching calls differ here mainly in where the result goes and in
// what the return value means. The median filter, the descreening, the gamma correction and both
// enhancements choose their target through RunProcessor, while the other calls hand their images
// straight to the processor. Gamma, enhancement and stitching discard the processor's result and
// report 1, so a failed run cannot be told from a good one by the return value.
int CRawImage::MedianFilter(CRawImage* dst) {
    CMedianFilter processor(this);
    return RunProcessor(processor, dst);
}

int CRawImage::GrayEdgeExtract(CRawImage* /*dst*/, int /*unused*/) {
    CGrayProcessor processor(this);
    // The null is passed even when the caller supplied a destination, so this image is the one
    // overwritten.
    return processor.EdgeExtract(nullptr, 0);
}

int CRawImage::coBlurAverage_c(CRawImage* /*dst*/, int mode) {
    CGrayProcessor processor(this);
    return processor.coBlurAverage_c(nullptr, mode);
}

int CRawImage::AdjustColor(CRawImage* dst, int type, int value, unsigned char* table, int channel) {
    CColorAdjuster processor(this);
    // dst goes on as it came, without RunProcessor's test for this image.
    return processor.AdjustColor(dst, type, value, table, channel);
}

int CRawImage::GammaCorrection(CRawImage* dst, float gamma) {
    CGammaCorrection processor(this);
    processor.SetGamma(gamma);
    RunProcessor(processor, dst);
    return 1;
}

int CRawImage::Enhancement(CRawImage* dst, int /*unused1*/, int /*unused2*/) {
    CEnhancement processor(this);  // the processor's own strength
    RunProcessor(processor, dst);
    return 1;
}

int CRawImage::EnhancementEx(CRawImage* dst, int /*unused1*/, int /*unused2*/, int strength) {
    CEnhancement processor(this);
    processor.SetParams(strength);
    RunProcessor(processor, dst);
    return 1;
}

int CRawImage::LayerRedBlack(CRawImage* red, CRawImage* black) {
    CLayerRedBlack processor(this);
    return processor.Layer(red, black);
}

int CRawImage::DescreenRect(tagRECT& rect, int scale, CRawImage* dst) {
    CDescreenRect processor(this);
    processor.SetRect(rect);
    processor.SetScale(scale);
    return RunProcessor(processor, dst);
}

int CRawImage::Assemble(CRawImage* first, CRawImage* second, int mode) {
    CAssemble processor(this);
    // This image is both the one the processor is built on and the output argument; first and
    // second are the inputs.
    processor.ProcessImg(this, first, second, mode);
    return 1;
}
