// Border and region cleaning of the image class.
#include "foundation/image/RawImage.h"
#include "imagelib/clean/DotRemoval.h"
#include "imagelib/clean/EraseBlackBorder.h"
#include "imagelib/clean/EraseBlackHole.h"
#include "imagelib/clean/EraseRect.h"
#include "imagelib/clean/FillBin2BlockColor.h"
#include "imagelib/clean/JudgeBlank.h"
#include "imagelib/clean/RectAdjuster.h"

// Three of these cleaners go through RunProcessor, where a null destination or this image itself
// selects the in-place run; the despeckler makes the same choice through its own argument, and the
// fill, the rectangle adjustment and the blank test take no destination at all.
int CRawImage::EraseRect(CRawImage* dst, tagRECT rect, unsigned long colour, int side) {
    CEraseRect processor(this);
    processor.SetRect(rect);
    processor.SetColor(colour);
    processor.SetSide(side);
    return RunProcessor(processor, dst);
}

int CRawImage::DeSpeckle(CRawImage* dst, int option) {
    CDeSpeckle processor(this);
    processor.SetOption(option);
    // DeleteNoise takes the destination itself, so RunProcessor is not used; passing this image is
    // turned into null, the in-place form.
    return processor.DeleteNoise(dst == this ? nullptr : dst);
}

int CRawImage::EraseBlackHole(CRawImage* dst, int minimum, int maximum, int ratio) {
    CEraseBlackHole processor(this);
    processor.SetCondition(minimum, maximum, ratio);
    return RunProcessor(processor, dst);
}

int CRawImage::FillBin2BlockColor(tagPOINT seed, int colour, int eight) {
    CFillBin2BlockColor processor(this);
    processor.FillBin2BlockColor(seed, colour, eight);
    // The outcome of the fill is dropped, so the 1 does not tell whether a pixel changed.
    return 1;
}

int CRawImage::AdjustRect(tagRECT& rect) {
    CRectAdjuster processor(this);
    processor.SetRect(rect);
    return processor.RectAdjust(rect);
}

int CRawImage::IsBlankPage(int referenceResolution, int maximumComponent, int ratio) {
    CJudgeBlank processor(this);
    return processor.IsBlankPage(referenceResolution, maximumComponent, ratio);
}

int CRawImage::EraseBlackBorder(CRawImage* dst, int /*unused*/) {
    CEraseBlackBorder processor(this);
    return RunProcessor(processor, dst);
}
