// CImgPro: the text-aware binariser (method 2 of the grey-to-binary dispatch) and its toolbox.
//
// The stroke rule (Binarize) looks for dark strokes rather than dark pixels: a pixel becomes
// black when it is clearly darker than the mean brightness of windows lying around it on
// opposite sides, along an axis and along a diagonal.  A flat dark area is not a stroke, so only
// thin lines and the corners of large shapes turn black.
//
// Also offered: Binarize2 (a global run-structure threshold combined with a local
// mean-minus-deviation test), SubText (the same with a 15 x 15 window, splitting the text into
// the binary rows and the grey image without the text into out rows), an impulse-noise filter
// (Filter, GetAVG), a grey closing (morFilter), an edge marker of the window-mean image
// (GetGradient), a window deviation (GetSqrRoot) and a grey histogram (GetHisto).
//
// Window sums are 16-bit, so the half-window is 0 .. 7 (15 x 15 x 255 fits); an operation asked
// for another half-window does nothing.  Row sums slide along each row, window sums slide down
// the image from a ring of 2a + 2 row-sum rows, and means come from a table indexed by the window
// sum.  The image rows are borrowed; the binarisers only set bits, on rows that SetBzImgBuf
// cleared.  Once a stroke-rule run has finished, the object does nothing more until
// SetProMode(0).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/Geometry.h"

class CImgPro {
public:
    enum bzMethod { bzStroke = 0, bzGlobalLocal = 1 };

    CImgPro() = default;
    virtual ~CImgPro() = default;
    CImgPro(const CImgPro&) = delete;
    CImgPro& operator=(const CImgPro&) = delete;

    void SetGrayImgBuf(int width, int height, unsigned char** rows);
    // Stores the 1-bit rows and clears the first (width + 7) / 8 bytes of each (all white).
    void SetBzImgBuf(int width, int height, unsigned char** rows);
    void SetProMode(int mode) { m_nProMode = mode; }
    int GetProMode() const { return m_nProMode; }
    tagSIZE GetSize() const;

    // Binarize(a, k) for bzStroke, Binarize2(a, k) for bzGlobalLocal, nothing otherwise; 1.
    int binary(bzMethod method, int a, float k);
    // The stroke rule with half-window s and contrast k; sets the mode to 1.  Returns 1.
    int Binarize(int s, float k);
    // The same, and out (grey size) receives the grey image with the strokes at 255.
    int Binarize(int s, float k, unsigned char** out);
    // Global and local threshold with half-window a (k is only recorded).  Returns 1.
    int Binarize2(int a, float k);
    // Text into the binary rows, the grey image without the text into out.  Returns 1.
    int SubText(unsigned char** out);

    // Fills the window-sum rows for half-window a; 0 when there are none (outside a run).
    int getAveImgBuf(int a, float unused);
    // Row sums of one grey row into the next slot of the row-sum ring (during a run only).
    void aveline(int row, int a, float unused);

    // Standard deviation of the grey values in the window of (y, x); 0 when the window leaves
    // the image.
    double GetSqrRoot(int x, int y, int a);
    // Marks the edges of the mean image (half-window of the last run) in the grey rows: 255
    // where the cross differences of the means exceed t, else 0, for y, x = s .. size - s - 2.
    int GetGradient(int s, float t);
    // Impulse-noise filter in place on the grey rows.  Returns 1.
    int Filter();
    // The trimmed mean of the 3 x 3 (else 5 x 5) square around (x, y) used by Filter.
    int GetAVG(int x, int y);
    // Grey closing with a (2a + 1) square, then the smaller of the image and the closing.  1.
    int morFilter(int a);
    void GetHisto();
    void morPlus() {}

    const int64_t* Histogram() const { return m_histo; }

private:
    using Sums = std::vector<uint16_t>;

    int Width() const { return static_cast<int>(m_nGrayWidth); }
    int Height() const { return static_cast<int>(m_nGrayHeight); }
    // Grey and binary rows present and the binary image at least as large as the grey one.
    bool Ready() const;
    void BuildMeanTable(int a);
    // Row sums of a grey row over 2a + 1 columns centred on a .. width - a - 1.
    void RowSums(int row, int a, uint16_t* out) const;
    const uint16_t* RingRow(int row) const { return m_rowSums[row % m_rowSums.size()].data(); }
    // Window sums of rows a .. height - a - 1 in order, each handed to perRow(y, sums) while the
    // row-sum ring slides down; nothing when no window lies inside the image.
    template <typename PerRow>
    void SlideWindows(int a, PerRow perRow);
    void StrokeRule(int s, float k);
    // The pass shared by Binarize2 and SubText (out null for Binarize2).
    void GlobalLocalPass(int a, unsigned char** out);
    int RunThreshold() const;
    void FillOut(unsigned char** out) const;

    int64_t m_nGrayWidth = 0;
    int64_t m_nGrayHeight = 0;
    unsigned char** m_ppGray = nullptr;
    int m_nProMode = 0;
    int m_nBzWidth = 0;
    int m_nBzHeight = 0;
    unsigned char** m_ppBz = nullptr;
    int m_nLastHalf = 3;
    float m_fLastContrast = 20.0f;
    std::vector<double> m_meanTable;
    std::vector<Sums> m_rowSums;  // ring, during a run
    std::vector<Sums> m_winSums;  // one row per image row, while the edge marker runs
    int m_nNextSlot = 0;
    int m_nLastSlot = 0;
    int m_nArea = 0;
    std::vector<std::vector<unsigned char>> m_filterCopy;  // during Filter
    int64_t m_histo[256] = {};
};
