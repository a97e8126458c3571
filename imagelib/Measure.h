// Measurements of an image:
//   CGetColumnRGB   mean colour of one column of a 24-bit image
//   CGetLineRGB     mean colour of one row of a 24-bit image
//   CGetBlackCount  black and white pixel counts of a 1-bit image, or of a span of one row
//   measure::GreyMeanDeviation  mean and standard deviation of a rectangle of 8-bit rows
// Column and row indexes are clamped into the image.  The virtual operations do nothing and
// return 0: the work is done by the named operations.
#pragma once

#include "imagelib/ImageProcessor.h"

class CGetColumnRGB : public CImageProcessor {
public:
    explicit CGetColumnRGB(CRawImage* source) : CImageProcessor(source) {}

    // Means of red, green and blue over the column: 1; 0 (outputs untouched) unless the source
    // is a non-empty 24-bit image.
    int GetRGB(int& red, int& green, int& blue, int column);

    int ProcessTo(CRawImage* /*dst*/) override { return 0; }
    int Process() override { return 0; }
};

class CGetLineRGB : public CImageProcessor {
public:
    explicit CGetLineRGB(CRawImage* source) : CImageProcessor(source) {}

    // Means of red, green and blue over the row: 1; 0 (outputs untouched) unless the source is a
    // non-empty 24-bit image.
    int GetRGB(int& red, int& green, int& blue, int row);

    int ProcessTo(CRawImage* /*dst*/) override { return 0; }
    int Process() override { return 0; }
};

class CGetBlackCount : public CImageProcessor {
public:
    explicit CGetBlackCount(CRawImage* source) : CImageProcessor(source) {}

    // Adds the image's black pixels to black (which is not reset) and sets white to the image's
    // own white pixels: 1; 0 (outputs untouched) unless the source is a non-empty 1-bit image.
    int GetBlackCount(int& black, int& white);
    // Black pixels of one row in columns from .. to - 1, the span cut to the image; 0 for a row
    // outside the image or a source that is not a non-empty 1-bit image.
    int GetBinBlackCount(int row, int from, int to);

    int ProcessTo(CRawImage* /*dst*/) override { return 0; }
    int Process() override { return 0; }
};

namespace measure {

// Mean and standard deviation of the 8-bit pixels of columns x .. x + width - 1 and rows
// y .. y + height - 1 (the sum of squares in single precision); nothing is written for an empty
// rectangle or null arguments.
void GreyMeanDeviation(unsigned char** rows, int x, int y, int width, int height, float* mean, float* deviation);

}  // namespace measure
