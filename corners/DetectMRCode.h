// CDetectMRCode: finds a machine-readable zone inside a rectangle of an 8-bit grey image: two or
// three long rows of character-sized blobs (8-connected components of the block-binarised crop,
// 10 pixels high or more, 30 to 2000 pixels of box area, at most three times as high as wide).
//
//   DetectCode      crops the rectangle with a 20-pixel margin, binarises, keeps the blobs, then
//                   JudgeType; the zone comes back in image coordinates
//   JudgeType       text bands of the blobs' row profile, chains of 29 neighbours or more per
//                   band (neighbours: heights and centre rows within half a height, gaps below
//                   1.2 heights), the tilt, and the format by the chains' sizes:
//                     1034 two chains of 44 (the second 43 to 45), 1036 two of 36,
//                     1033 three chains, the second exactly 30 and the others 29 to 31, 0 else
//   CalAngle        the median of the first three chains' end slopes, radians, positive rising
//
// Rectangles keep left and top inclusive, right and bottom exclusive.  The object keeps no state.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"
#include "imagelib/geometry/SkewEstimation.h"

using VECNNC = KNNC;

class CDetectMRCode {
public:
    static constexpr int kNoZone = 0;
    static constexpr int kThreeLines30 = 1033;
    static constexpr int kTwoLines44 = 1034;
    static constexpr int kTwoLines36 = 1036;

    CDetectMRCode() = default;
    ~CDetectMRCode() = default;

    // The format code; zone and angle are always written (the search rectangle and 0 when no
    // zone rectangle was found).
    int DetectCode(CRawImage& image, tagRECT search, tagRECT& zone, float& angle);
    // zone (crop coordinates) is written when two chains or more were found.
    int JudgeType(CRawImage& crop, std::vector<tagRECT>& blobs, tagRECT unused, tagRECT& zone, float& angle);
    bool CalWordLinePos(CRawImage& crop, std::vector<tagRECT>& blobs, std::vector<tagRECT>& bands);
    int CalWordLinePos(double* profile, int rows, int width, std::vector<tagRECT>& bands);
    void CalCurLineNCC(tagRECT band, std::vector<tagRECT>& blobs, std::vector<VECNNC>& chains);
    // False (angle unchanged) without chains or when the first holds fewer than 5 blobs.
    bool CalAngle(CRawImage& unused, std::vector<VECNNC>& chains, float& angle);
    bool IsValidNNC(const tagRECT& previous, const tagRECT& next);

    static int mid(int a, int b, int c) { return CSkewEstimation::mid(a, b, c); }
    static bool sort_x(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }

private:
    // The blobs of a binary crop that may be zone characters.
    static std::vector<tagRECT> Blobs(CRawImage& binary);
};
