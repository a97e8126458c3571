// Filters and tone adjustment of the image class.
#include "foundation/image/RawImage.h"
#include "imagelib/filter/ColorAdjuster.h"
#include "imagelib/filter/GammaCorrection.h"
#include "imagelib/filter/GrayProcessor.h"
#include "imagelib/filter/MedianFilter.h"

int CRawImage::MedianFilter(CRawImage* dst) {
    CMedianFilter processor(this);
    return RunProcessor(processor, dst);
}

int CRawImage::GrayEdgeExtract(CRawImage* /*dst*/, int /*unused*/) {
    CGrayProcessor processor(this);
    return processor.EdgeExtract(nullptr, 0);
}

int CRawImage::coBlurAverage_c(CRawImage* /*dst*/, int mode) {
    CGrayProcessor processor(this);
    return processor.coBlurAverage_c(nullptr, mode);
}

int CRawImage::AdjustColor(CRawImage* dst, int type, int value, unsigned char* table, int channel) {
    CColorAdjuster processor(this);
    return processor.AdjustColor(dst, type, value, table, channel);
}

int CRawImage::GammaCorrection(CRawImage* dst, float gamma) {
    CGammaCorrection processor(this);
    processor.SetGamma(gamma);
    RunProcessor(processor, dst);
    return 1;
}
