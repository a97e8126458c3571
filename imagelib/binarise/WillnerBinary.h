// CWillnerBinary (binarisation method 11): black where a pixel is darker than 82 % of the mean
// of the square window around it (half size height / 32 above 303 rows, else 9).
#pragma once

class CWillnerBinary {
public:
    CWillnerBinary() = default;
    virtual ~CWillnerBinary() = default;

    void SetGrayImgBuf(int width, int height, unsigned char** rows);
    void SetBzImgBuf(int width, int height, unsigned char** rows);
    // Writes every destination bit; 1 when done, 0 for an empty image or missing rows.
    int Binarize();

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    unsigned char** m_ppGray = nullptr;
    unsigned char** m_ppBz = nullptr;
};
