// CFuzz (binarisation method 5): one global threshold chosen between two Otsu levels, the
// split t1 of the whole histogram and the split t2 of the part below t1, by the stroke
// statistics (dark-run lengths) that each level produces.
#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/binarise/RunStructure.h"

class CFuzz {
public:
    CFuzz() = default;
    virtual ~CFuzz() = default;

    // Both borrowed.
    void SetGrayImgBuf(int width, int height, unsigned char** rows);
    void SetBzImgBuf(int width, int height, unsigned char** rows);

    // Grey histogram of the whole image.
    void GetHisto();
    // The two splits t1 and t2 of the histogram (the threshold list).
    void GetThres();
    // Dark-run length histograms at t1 and t2.
    void GetRunHisto();
    // All steps, then black where grey < the chosen threshold (only black bits are written).
    // An image without two grey classes (every split scores 0, such as a uniform image) is left
    // all white.  Returns 1.
    int Binarize();

private:
    int64_t m_nWidth = 0;
    int64_t m_nHeight = 0;
    unsigned char** m_ppGray = nullptr;
    int m_nBzWidth = 0;
    int m_nBzHeight = 0;
    unsigned char** m_ppBz = nullptr;
    int m_nThresholds = 0;
    std::vector<int> m_thresholds;
    std::vector<int> m_strokeWidths;
    std::vector<RunLengthHisto> m_runLengths;
    int64_t m_grayHisto[256] = {};
    int m_nMinLongRun = 10;
    int m_nHistoLen = 256;
    bool m_bTwoClasses = false;  // some split of the whole histogram scored above 0
};
