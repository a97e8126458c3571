// CRawImage: the image type every subsystem passes around.  It adds no data to CDib; it offers
// pixel access, pasting, and one operation per processor of the image-processing library.
//
// The processor methods build the named processor on this image, give it their arguments, run it
// once and destroy it: with a destination the processor's ProcessTo writes it and this image is
// only read (unless the processor says otherwise); with a null destination its Process works in
// place and this image receives the result (and such a run reports 1).  A destination equal to
// this image is taken as the in-place form.  The methods are grouped by family in
// RawImageConvert.cpp, RawImageGeometry.cpp, RawImageComponents.cpp, RawImageClean.cpp,
// RawImageFilter.cpp and RawImageMeasure.cpp.
//
// The one process-wide state is the perspective matrix m_transformer set by SetPTParams and read
// by transformPoint; it is not synchronised.
#pragma once

#include "foundation/image/Dib.h"

class PerspectiveTransform;

class CRawImage : public CDib {
public:
    CRawImage() = default;
    explicit CRawImage(const wchar_t* path) : CDib(path) {}
    CRawImage(const CRawImage& other) = default;
    CRawImage& operator=(const CRawImage& other) = default;
    CRawImage(CRawImage&& other) = default;
    CRawImage& operator=(CRawImage&& other) = default;
    ~CRawImage() override = default;

    // Reads a 1-bit pixel, coordinates clamped into the image: 1 read, 0 not 1-bit or no row.
    int GetBincolor(int x, int y, bool* black) const;
    // The same, reading the bit from another row table of this image's geometry.
    int GetBincolor(unsigned char** rows, int x, int y, bool* black) const;
    // Writes a 1-bit pixel (row first); 0 when the image is not 1-bit or the point lies outside
    // it (nothing written).  No clamping.
    int Setpointcolor(int row, int column, bool black);
    // Writes an 8- or 24-bit pixel from a colour with red in bits 0-7, green 8-15, blue 16-23;
    // a point outside the image is not written.  Always 1.
    int Setpointcolor(int row, int column, unsigned long colour);

    // Pastes source centred on centre, clipped to this image: 1 pasted, 0 unsupported depths.
    int PastImage(const CRawImage& source, tagPOINT centre);
    // 1-bit paste: every clipped pixel takes its source pixel.  0 when this image is not 1-bit.
    int BinPastImage(const CRawImage& source, tagPOINT centre);

    // ---- Depth conversions and binarisation -----------------------------------------------------
    // Grey by filter code (CTrueColorToGray); always 1.
    int TrueColorToGray(CRawImage* dst, int filter);
    // CBinToGray, CBinToTrueColor, CGrayToTrueColor: the processor's result.
    int BinToGray(CRawImage* dst);
    int BinToTrueColor(CRawImage* dst);
    int GrayToTrueColor(CRawImage* dst);
    // Binarisation by method number 0 .. 11 (CGrayToBinary), or strip by strip
    // (CGrayToBinaryBlock); always 1.
    int GrayToBinary(CRawImage* dst, int method);
    int GrayToBinaryBlock(CRawImage* dst, int strips, int method);
    // YUY2 camera frame (16 bits, type 2) to 8-bit grey (the Y bytes) or 24-bit colour, at 300 dpi,
    // into dst or this image: 1 converted, 0 when this is not a YUY2 image with pixels.
    int ConVertYUY2ToGray(CRawImage* dst);
    int ConVertYUY2ToRGB888(CRawImage* dst);
    // Block-mean reduction by an integer factor into dst (another image).  A factor of 1 leaves
    // dst as it was; a 1-bit source gives grey.
    void ReduceImage(CRawImage* dst, int factor);

    // ---- Geometry ---------------------------------------------------------------------------
    // CRotator (option codes and a slope), CRotateProcessor (an angle with sampling choices),
    // CSmallAngleRotator (strip shears): the processor's result.
    int Rotate(CRawImage* dst, unsigned long option, double angle);
    int RotateEx(CRawImage* dst, unsigned long option, double angle, int interpolation, int keepSize,
                 int background);
    int RotateSmallAngle(CRawImage* dst, double angle, bool keepSize);
    // CShapeCorrect on the four corners: the lowest bit of its result.
    int ShapeCorrect(CRawImage* dst, int mode, tagPOINT topLeft, tagPOINT topRight, tagPOINT bottomLeft,
                     tagPOINT bottomRight);
    // CPerspectiveTransform: points 0 .. 3 shown at the output's top-left, top-right, bottom-left
    // and bottom-right; the Ex form maps output positions 4 .. 7 to source points 0 .. 3.
    // Always 1.
    int PerspectiveTransform(CRawImage* dst, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                             int width, int height);
    int PerspectiveTransformEx(CRawImage* dst, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                               int x4, int y4, int x5, int y5, int x6, int y6, int x7, int y7, int width,
                               int height);
    // Skew angle of a 1-bit image (CSkewEstimation) in radians, with default or given component
    // filters; the slope found by CSkewDetector.  0 when none was found or the image is unsuitable.
    double CalculateSkew();
    double CalculateSkewEx(int method, int maxHeight, int maxWidth, int minHeight, int minWidth, int minRatio,
                           int maxRatio);
    double DetectSkew();
    // Crop, invert a rectangle (the whole image for an all-zero one; this image changes too), mirror:
    // the processor's result.
    int Crop(CRawImage* dst, tagRECT rect);
    // The image a copy of this image cropped in place (Crop(nullptr, rect)) would be, made
    // without copying the whole image first: the rectangle's pixels with this image's path,
    // resolution and light type, or the whole copy where the crop cannot be made.
    CRawImage RegionCopy(tagRECT rect) const;
    int Invert(CRawImage* dst, tagRECT rect);
    int FlipHori(CRawImage* dst);
    int FlipVert(CRawImage* dst);
    // Pastes pasted into this image with its top-left corner at topLeft (CPaster).
    int Paste(CRawImage* pasted, tagPOINT topLeft);
    // Joins this image and other into dst side by side (mode 1) or stacked (mode 0) (CCombinate).
    int Combinate(CRawImage* other, CRawImage* dst, int mode);

    // The process-wide perspective matrix: maps point i of (x0, y0) .. (x3, y3) to point i of
    // (x0p, y0p) .. (x3p, y3p).  The image is not used.
    static void SetPTParams(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, int x0p, int y0p,
                            int x1p, int y1p, int x2p, int y2p, int x3p, int y3p);
    // A point through m_transformer, rounded.  Where the matrix maps the point nowhere (a zero
    // weight, as before any SetPTParams) the point is returned unchanged; coordinates beyond the
    // int range are clamped to it.
    static void transformPoint(int x, int y, int& xOut, int& yOut);
    // Zero until the first SetPTParams.  Tests restore it by assignment.
    static ::PerspectiveTransform m_transformer;

    // ---- Components and morphology -------------------------------------------------------------
    // Pixel count of the largest black component (also written to largest); 0 when none.
    int GetMaxCon(int& largest);
    // Lists the rectangles of the components of at least minimum pixels into rects, whose capacity
    // count gives.  1 with count the number listed; 0 when the capacity is below the number of
    // components, with count that number and rects zeroed.
    int GetConnectedComponent(int minimum, tagRECT* rects, int& count);
    // In-place line morphology (the destination is not used): direction 1 vertical, 2 horizontal,
    // 3 both; other directions change nothing and give 1.  The result of the last step.
    int binDilate(CRawImage* dst, int direction, int length);
    int binErode(CRawImage* dst, int direction, int length);
    int binClose(CRawImage* dst, int direction, int length);
    int binOpen(CRawImage* dst, int direction, int length);

    // ---- Border and region cleaning -------------------------------------------------------------
    int EraseRect(CRawImage* dst, tagRECT rect, unsigned long colour, int side);
    int DeSpeckle(CRawImage* dst, int option);
    int EraseBlackHole(CRawImage* dst, int minimum, int maximum, int ratio);
    // Flood fill from seed (colour 0 white, 1 black); always 1.
    int FillBin2BlockColor(tagPOINT seed, int colour, int eight);
    // Tightens rect to the ink inside it.
    int AdjustRect(tagRECT& rect);
    // 1 blank, 0 not.
    int IsBlankPage(int referenceResolution, int maximumComponent, int ratio);
    int EraseBlackBorder(CRawImage* dst, int unused);

    // ---- Filters, tone, enhancement, layers and stitching ----------------------------------------
    int MedianFilter(CRawImage* dst);
    // Vertical-edge extraction and blurs work on this image; the destination is not used.
    int GrayEdgeExtract(CRawImage* dst, int unused);
    int coBlurAverage_c(CRawImage* dst, int mode);
    // Tone adjustment by type (CColorAdjuster::AdjustColor), into dst or this image.
    int AdjustColor(CRawImage* dst, int type, int value, unsigned char* table, int channel);
    // Always 1.
    int GammaCorrection(CRawImage* dst, float gamma);
    int Enhancement(CRawImage* dst, int unused1, int unused2);
    int EnhancementEx(CRawImage* dst, int unused1, int unused2, int strength);
    // Splits this colour image into a red and a black layer; the number of red pixels.
    int LayerRedBlack(CRawImage* red, CRawImage* black);
    int DescreenRect(tagRECT& rect, int scale, CRawImage* dst);
    // Stitches first and second into this image; always 1.
    int Assemble(CRawImage* first, CRawImage* second, int mode);

    // ---- Thumbnails, colours and measurements ---------------------------------------------------
    int CreatThumbImage(CRawImage* dst, tagSIZE size);
    int ExtractTextColor(tagRECT rect, unsigned long& background, unsigned long& text);
    // Always 1.
    int GetColumnRGB(int& red, int& green, int& blue, int column);
    int GetLineRGB(int& red, int& green, int& blue, int row);
    int GetBlackCount(int& black, int& white);

private:
    // True when the image holds pixels and (row, column) lies inside it.
    bool InsideImage(int row, int column) const;
    // Runs a configured processor into dst, or in place when dst is null or this image.
    template <typename Processor>
    int RunProcessor(Processor& processor, CRawImage* dst) {
        return dst && dst != this ? processor.ProcessTo(dst) : processor.Process();
    }
};
