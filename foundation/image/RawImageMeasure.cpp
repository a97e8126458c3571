// Thumbnails, text colours and measurements of the image class.
#include "foundation/image/RawImage.h"
#include "imagelib/Measure.h"
#include "imagelib/TextColor.h"
#include "imagelib/Thumbnail.h"

// The processor works on this image and needs its size before RunProcessor, whose result is
// returned unchanged.
int CRawImage::CreatThumbImage(CRawImage* dst, tagSIZE size) {
    CCreatThumbImage processor(this);
    processor.SetSize(size);
    return RunProcessor(processor, dst);
}

// Unlike the thumbnail, no target image is involved: both colours come back through the
// references, and the return value is whatever ExtractColor reports.
int CRawImage::ExtractTextColor(tagRECT rect, unsigned long& background, unsigned long& text) {
    CExtractTextColor processor(this);
    processor.SetRect(rect);
    return processor.ExtractColor(background, text);
}

// The return value is 1 for every column; the colour comes back only through the three references.
int CRawImage::GetColumnRGB(int& red, int& green, int& blue, int column) {
    CGetColumnRGB processor(this);
    processor.GetRGB(red, green, blue, column);
    return 1;
}

int CRawImage::GetLineRGB(int& red, int& green, int& blue, int row) {
    CGetLineRGB processor(this);
    processor.GetRGB(red, green, blue, row);
    return 1;
}

int CRawImage::GetBlackCount(int& black, int& white) {
    CGetBlackCount processor(this);
    processor.GetBlackCount(black, white);
    return 1;
}
