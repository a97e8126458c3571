// CBlockBinary (binarisation method 6, the system's default): block-contrast thresholds.
//
// The grey image is smoothed with a 7 x 7 kernel; every 8 x 8 block whose smoothed minimum and
// maximum differ by more than 40 gets their mid-level as threshold; flat blocks take the
// rounded mean of their neighbours' thresholds (128 where none reaches); each pixel's 3 x 3
// weighted sum (1 2 1 / 2 4 2 / 1 2 1) is compared with 16 times its block's threshold.
#pragma once

class CBlockBinary {
public:
    // Both borrowed; each setter also stores width and height.
    void SetGrayImgBuf(int width, int height, unsigned char** rows);
    void SetBzImgBuf(int width, int height, unsigned char** rows);
    // Overwrites every destination row ((width + 31) / 32 * 4 bytes); the first and the last row
    // are always white.  Returns 1.
    int Binarize();

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    unsigned char** m_ppGray = nullptr;
    unsigned char** m_ppBz = nullptr;
};
