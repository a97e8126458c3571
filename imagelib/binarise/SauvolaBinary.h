// CSauvolaBinary: the contrast-adaptive binariser (method 8 of the grey-to-binary dispatch).
//
// Three passes over the image:
//   1. a Sauvola threshold mean * (1 + k * (sd / 128 - 1)) in a square window marks foreground
//      (darker) pixels;
//   2. a background image keeps every background pixel and gives each foreground pixel the mean
//      of the background pixels around it; the mean darkness of the foreground against that
//      background (delta) and the mean background level are measured;
//   3. a pixel is black when it lies more below its background than a contrast limit, a logistic
//      function of the background level scaled by delta.
// The rows are borrowed; every destination bit is written.  Window sums come from running
// column sums, so memory grows with the image width, plus one byte per pixel for the background
// image (the foreground map is kept for the 42 rows the background pass needs).
#pragma once

class CSauvolaBinary {
public:
    CSauvolaBinary() = default;

    void SetGrayImgBuf(int width, int height, unsigned char** rows) {
        m_nWidth = width;
        m_nHeight = height;
        m_ppGray = rows;
    }
    void SetBzImgBuf(int width, int height, unsigned char** rows) {
        m_nWidth = width;
        m_nHeight = height;
        m_ppBz = rows;
    }
    // Window size, sensitivity k, curve position p, floor share f and contrast factor q.
    void SetParams(int windowSize, double k, double p, double f, double q) {
        m_nWindow = windowSize;
        m_dK = k;
        m_dP = p;
        m_dF = f;
        m_dQ = q;
    }

    // 1 on success; 0 for an empty image or missing rows.
    int Binarize();

    // Sum over the window of (y, x) with half sizes ry, rx of an inclusive integral image of
    // width x height entries: rows max(y - ry, 0) + 1 .. min(y + ry, height - 1), columns likewise.
    static unsigned int BoxIntegralEx(unsigned int** integral, int width, int height, int y, int x, int ry, int rx);
    // Sum over rows min(y, height) .. min(y + h, height) - 1 and columns min(x, width) ..
    // min(x + w, width) - 1 of an inclusive integral image; corners outside count 0.
    static unsigned int BoxIntegral(unsigned int** integral, int width, int height, int y, int x, int h, int w);

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    unsigned char** m_ppGray = nullptr;
    unsigned char** m_ppBz = nullptr;
    int m_nWindow = 40;
    double m_dK = 0.2;
    double m_dP = 0.5;
    double m_dF = 0.8;
    double m_dQ = 0.7;
};
