// CEvaluateBinary: whether a binarisation method turns a document image into a usable
// black-and-white image, and region measures around that judgement.
//
//   Evaluelate (one method)   grey copy (halved from 1,010,000 pixels on), binarised by the
//                             method; characters (6 <= h <= 40, 4 <= w <= 50) and specks (h <= 5
//                             or w <= 3); text bands of the characters (corners/TextBands.h);
//                             lines 10 to 40 rows high are judged by their well-formed characters
//                             against their specks and broken pieces: 1 usable, 0 not
//   Evaluelate (two methods)  the method whose black pixels carry the stronger grey edges under
//                             the characters both binarisations share
//   region measures           grey sums and means (x 1000), uniformity, class variances,
//                             pairwise contrast
//
// Rectangles keep left and top inclusive, right and bottom exclusive; every measure reads only
// the part of a rectangle inside the image.  Sums that would leave 32 bits are kept in 64 bits
// and saturated to the int range.  The object keeps no state.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

class CEvaluateBinary {
public:
    CEvaluateBinary() = default;
    ~CEvaluateBinary() = default;

    int Evaluelate(CRawImage& image, int method);
    int Evaluelate(CRawImage& image, int methodA, int methodB);

    int CalConnectedComponents(CRawImage& binary, std::vector<tagRECT>& characters, std::vector<tagRECT>& specks);
    int CalWordLinePos(CRawImage& image, std::vector<tagRECT>& characters, std::vector<tagRECT>& lines);
    int CalWordLinePos(double* profile, int length, int width, std::vector<tagRECT>& lines);
    int EvaluateLine(std::vector<tagRECT>& lines, std::vector<tagRECT>& characters, std::vector<tagRECT>& specks);
    int EvaluateLine(tagRECT line, std::vector<tagRECT>& characters, std::vector<tagRECT>& specks, int& speckCount);
    void MergeRegion(std::vector<tagRECT>& rects);
    bool IsOverlabRegion(const tagRECT& a, const tagRECT& b);
    void CalSameComponents(std::vector<tagRECT>& list1, std::vector<tagRECT>& list2, std::vector<tagRECT>& matched1,
                           std::vector<tagRECT>& matched2);
    void CalSameComponents(std::vector<tagRECT>& list1, std::vector<tagRECT>& list2, std::vector<tagRECT>& merged);
    int CalRegionGradient(CRawImage& grey, CRawImage& binary, tagRECT rect);
    int CalGradient(CRawImage& grey, CRawImage& binary, std::vector<tagRECT>& rects);
    void CalRegionAver(CRawImage& grey, std::vector<tagRECT>& rects, std::vector<int>& sums, std::vector<int>& means);
    void CalOneRegionAver(CRawImage& grey, tagRECT rect, int& sum, int& mean);
    int CalInUniformity(CRawImage& grey, std::vector<tagRECT>& rects, std::vector<int>& sums);
    int CalOneRegionUnformity(CRawImage& grey, tagRECT rect, int sum);
    int CalInUniformity(CRawImage& grey, CRawImage& binary1, CRawImage& binary2, std::vector<tagRECT>& rects);
    void CalOneRegionUnformity(CRawImage& grey, CRawImage& binary, tagRECT rect, int& foreground, int& background,
                               int& between);
    int CalContrast(std::vector<int>& values, int count);
    float CalOnePairContrast(int a, int b);
    static int mid(int a, int b, int c);

private:
    // The grey image the judgement reads: a grey copy, halved when large; empty when unusable.
    static CRawImage PreparedGrey(CRawImage& image);
};
