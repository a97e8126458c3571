// CConThld (binarisation method 1): one global threshold from the way dark runs appear as the
// threshold rises.
//
// GetRunHisto counts, for every grey level, the light-to-dark transitions (left to right and
// top to bottom) that a binarisation at that level would produce.  GetSlideProfile scores each
// level by how flat that count is around it.  GetThres takes the flat regions as candidates,
// drops the weak and extreme ones and picks between the last two by stroke width (the most
// frequent dark-run length, ideally 3); without a candidate it falls back to a two-class split
// of the grey histogram.  Binarize runs all steps and writes black where grey < threshold.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/Geometry.h"
#include "imagelib/binarise/RunStructure.h"

class CConThld {
public:
    CConThld() = default;
    virtual ~CConThld() = default;

    void SetInImgBuf(int width, int height, unsigned char** rows);
    // Borrows the 1-bit rows and clears each row's first (width + 7) / 8 bytes.
    void SetOutImgBuf(int width, int height, unsigned char** rows);
    void SetProMode(int mode) { m_nProMode = mode; }
    int GetProMode() const { return m_nProMode; }
    tagSIZE GetSize() const { return tagSIZE{m_nInWidth, m_nInHeight}; }

    void GetRunHisto();
    void GetSlideProfile();
    int GetThres();
    void GetHisto();
    void GetThresHisto();
    void GetStrokeWidth();
    // All steps, then black where grey < threshold; returns 1.
    int Binarize();

    // Measures of candidate r's run-length histogram h with stroke width s (0 when r has none).
    double GetBC(int r);   // smallest non-zero count of lengths 1 .. s - 1 over h(s); 0.5 when s = 2
    double GetSPN(int r);  // h(s) over candidate r - 1's count at its own stroke width
    double GetURN(int r);  // h(1) / h(s)
    double GetLRN(int r);  // counts of lengths s + 10 .. 255 over h(s)

private:
    bool HasRunLengths(int r) const;
    void DropThreshold(int index);
    int FallbackSplit();

    int64_t m_runHisto[256] = {};
    float m_profile[256] = {};
    int m_regionStart[256] = {};
    int m_regionEnd[256] = {};
    int m_nProfileLen = 0;
    int64_t m_nInWidth = 0;
    int64_t m_nInHeight = 0;
    unsigned char** m_ppIn = nullptr;
    int m_nOutWidth = 0;
    int m_nOutHeight = 0;
    unsigned char** m_ppOut = nullptr;
    int m_nProMode = 0;
    int m_nScale = 1000;
    int m_nPercent = 10;
    int m_nMergeGap = 20;
    int m_bValid = 1;
    std::vector<RunLengthHisto> m_runLengths;
    std::vector<int> m_strokeWidths;
    int64_t m_grayHisto[256] = {};
    int m_thresholds[256] = {};
    int m_nThresholds = 0;
    int m_nMargin = 5;
};
