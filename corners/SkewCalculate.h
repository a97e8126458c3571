// CSkewCalculate: the skew angle of the text of a 1-bit image, in radians, positive when the
// text rises to the right (rows grow downward).
//
//   CalculateSkew            character-sized components (height 6 .. max height, width 4 .. max
//                            width), text bands of their row profile, chains of neighbours along
//                            each band (3 members or more), then the chain estimate: the median
//                            slope of the three longest chains' end bottoms, or the centre slope
//                            of the longest one when fewer than three; no angle when the longest
//                            chain holds fewer than 5
//   CalculateSkewByWordLine  the band and chain steps over the components the last CalculateSkew
//                            kept
//   CalculateSkewByHorLine   long flat components of the stored list (height below 100, width
//                            above 400; SetCCThreshold must let them through), fitted on a copy
//                            without vertical strokes and dilated along the rows; the median of the
//                            three widest lines' slopes
//   UnionCC                  merges overlapping size-filtered rectangles
//
// The component filter, the chain estimate, the line fit, the stroke eraser and the merger are
// the image library's skew estimator's (CSkewEstimation) run with this object's limits; the bands
// and chains are the corner checks' own (corners/TextBands.h).  Only the component list lives
// between calls.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"
#include "imagelib/geometry/SkewEstimation.h"

class CSkewCalculate {
public:
    CSkewCalculate() = default;
    virtual ~CSkewCalculate() = default;

    // 1 and the angle; 0 (angle unchanged) for an image that is not 1-bit or without an angle.
    int CalculateSkew(CRawImage& image, double& angle);
    int CalculateSkewByWordLine(CRawImage& image, double& angle);
    // 0 with fewer than three line candidates.
    int CalculateSkewByHorLine(CRawImage& image, double& angle);

    int CalConnectedComponents(CRawImage& image, std::vector<tagRECT>& components);
    int CalWordLinePos(CRawImage& image, std::vector<tagRECT>& components, std::vector<tagRECT>& lines);
    int CalWordLinePos(double* profile, int length, int width, std::vector<tagRECT>& lines);
    int EstimateSkew(CRawImage& image, std::vector<tagRECT>& components, std::vector<tagRECT>& lines, double& angle);
    // False when no component meets the line.
    bool CalCurLineNCC(tagRECT line, std::vector<tagRECT>& components, std::vector<KNNC>& chains);
    int EstimateSkew(CRawImage& image, std::vector<KNNC>& chains, double& angle);
    bool IsValidNNC(const tagRECT& left, const tagRECT& right);
    int EstimateSkewBySingleLine(std::vector<tagRECT>& rects, double& angle);
    int EraseVerStroke(CRawImage& image, int maxLength);
    int CalculateHorLinePos(CRawImage& image, std::vector<tagRECT>& lines);
    // The slope of a line whose fit fails repeats the line before it (0 for the widest).
    int EstimateSkewByLine(CRawImage& image, std::vector<tagRECT>& lines, double& angle);
    int CalculateLineDirection(CRawImage& image, tagRECT line, double& slope);
    int LeastSquare(std::vector<tagPOINT>& points, double& slope);
    int UnionCC(std::vector<tagRECT>& rects);
    void SetCCThreshold(int maxWidth, int maxHeight);

    static int mid(int a, int b, int c) { return CSkewEstimation::mid(a, b, c); }
    static bool sort_x(const tagRECT& a, const tagRECT& b) { return CSkewEstimation::sort_x(a, b); }
    static bool sort_knnc(const KNNC& a, const KNNC& b) { return CSkewEstimation::sort_knnc(a, b); }
    static bool sort_line_length(const tagRECT& a, const tagRECT& b) { return CSkewEstimation::sort_line_length(a, b); }

    const std::vector<tagRECT>& Components() const { return m_vecCC; }

private:
    // The image library's estimator with this object's component limits.
    CSkewEstimation Estimator() const;

    int m_nMaxHeight = 50;
    int m_nMaxWidth = 40;
    std::vector<tagRECT> m_vecCC;
};
