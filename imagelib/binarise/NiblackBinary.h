// The Niblack family of local binarisers (methods 3, 9 and 10 of the grey-to-binary dispatch):
//   CNiblackBinary        mean minus k standard deviations in a 15 x 15 window (smaller on
//                         small images), limited by the background cut of the levelling
//   CNiblackBinaryLab     darker than a large window's mean by 5 and not lighter than a small
//                         window's mean by more than 4
//   CNiblackBinaryLayout  darker than a large window's mean by 10 and, with its 3 x 3
//                         neighbourhood, darker than a small window's mean by 6
// All three work on a private copy of the grey image (rows padded to 4 bytes) and write only the
// bits of black pixels into the borrowed 1-bit rows, which the caller has cleared (the classic
// form writes every bit on images smaller than 8 pixels).  Thresholds are compared as signed
// values: a window whose threshold falls below 0 makes nothing black.
#pragma once

#include "imagelib/binarise/BinaryConventions.h"

// What the three classes share: the parameters, the grey copy and the destination rows.
class CNiblackCommon {
public:
    CNiblackCommon() = default;
    virtual ~CNiblackCommon() = default;
    CNiblackCommon(const CNiblackCommon&) = delete;
    CNiblackCommon& operator=(const CNiblackCommon&) = delete;

    // Copies the image (an earlier copy is released first) and records its size.
    void SetGrayImgBuf(int width, int height, unsigned char** rows);
    void SetBzImgBuf(int width, int height, unsigned char** rows);
    // Background levelling of the copy; stores the background cut.  0 when the copy or the
    // destination is missing, else 1.
    int SetThreshold();
    void FreeBuff() { m_grey.Release(); }

protected:
    // The size both buffers cover; 0 x 0 when either is missing.
    int UsableWidth() const;
    int UsableHeight() const;

    float m_fK = 0.2f;
    unsigned char m_cBackCut = 255;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CGreyCopy m_grey;
    unsigned char** m_ppBz = nullptr;
};

class CNiblackBinary : public CNiblackCommon {
public:
    // Returns 1.
    int Binarize();
};

class CNiblackBinaryLab : public CNiblackCommon {
public:
    // 0 on success; 2 for an empty image or when the small window would exceed the large one;
    // 3 when the running sums cannot be allocated.
    int Binarize();
};

class CNiblackBinaryLayout : public CNiblackCommon {
public:
    // Results as CNiblackBinaryLab::Binarize.
    int Binarize();
};
