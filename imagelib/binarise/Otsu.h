// COtsu (binarisation method 7): levels the background of the grey image (SetThreshold), then
// splits the histogram at the Otsu threshold: black where grey < T.  The levelling is applied as
// the decision reads the pixels, so the caller's image is only read; a second levelling makes
// an own copy first.
//
// Call order: SetGrayImgBuf (reads the rows in place until Binarize), SetBzImgBuf, optionally
// SetThreshold, Binarize.
#pragma once

#include <cstdint>
#include <optional>

#include "imagelib/binarise/BinaryConventions.h"

class COtsu {
public:
    COtsu() = default;
    virtual ~COtsu() = default;
    COtsu(const COtsu&) = delete;
    COtsu& operator=(const COtsu&) = delete;

    // Takes the grey rows (read in place; they must stay unchanged until Binarize) and their
    // histogram; an earlier image is released first.
    void SetGrayImgBuf(int width, int height, unsigned char** rows);
    // The 1-bit destination rows, borrowed.
    void SetBzImgBuf(int width, int height, unsigned char** rows);

    // Background levelling of the copy: every grey value above the cut becomes the background
    // level; the cut (at least 128) is kept in m_nBackCut.  0 when the copy or the destination
    // is missing, else 1.
    int SetThreshold();
    // Writes every destination bit: black where the (levelled) grey value is below the Otsu
    // threshold of its histogram.  1 when done, 0 when a buffer is missing.
    int Binarize();

    // The Otsu split of a 256-entry histogram: the first level of largest between-class score,
    // 128 being the starting candidate that keeps equal maxima.
    int Otsu(long* histogram);
    // Index of the maximum (mode 1) or minimum (other modes) of 256 values after rescaling them
    // in place to 0 .. 120; entry 128 wins ties, otherwise the first index.
    int MaxMin(double* values, int mode);
    // Releases the grey image (and any copy of it).
    void FreeBuff();

    unsigned char m_nBackCut = 255;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    CGreyCopy m_gray;
    unsigned char** m_ppBz = nullptr;
    int m_nBzWidth = 0;
    int m_nBzHeight = 0;
    // Histogram of the copy, kept in step with it so that no pass recounts it.
    int64_t m_histogram[256] = {};
    // A levelling of the copy not yet written into its pixels: the decision applies it as it
    // reads them, which saves a pass over the image.
    std::optional<BackgroundLevel> m_pending;
};
