// CSkewEstimation: the skew angle of a 1-bit page or card from its character-sized components.
//
//   CalculateSkew            collects the filtered components, then by the skew method:
//                            0 horizontal lines, else word lines; 1 word lines, else horizontal
//                            lines; 2 a random-sample line fit through the component centres
//   CalculateSkewByHorLine   the slopes of the three widest line-like components, their median
//   CalWordLinePos           cuts the page into text bands by a row profile of the components
//   CalCurLineNCC            chains neighbouring components of one band (IsValidNNC links them)
//   EstimateSkew             the angle from the chains' end members
//   RansacLineFit            random-sample fit of x = G y + c through component centres
//
// Angles are in radians; positive when text lines rise to the right as shown (rows grow
// downwards), that is a page turned counter-clockwise on screen.
//
// The random-sample fit draws from the estimator's own generator, seeded with 1 at construction
// (SetRandomSeed changes it), so that the same image gives the same estimate whatever else the
// process draws.
#pragma once

#include <random>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

// One chain of neighbouring components inside a text band, left to right.
struct KNNC {
    std::vector<tagRECT> m_vecRect;
};

class CSkewEstimation {
public:
    CSkewEstimation() = default;
    virtual ~CSkewEstimation() = default;

    void SetCCThreshold(int maxWidth, int maxHeight);
    void SetCCThresholdEx(int minWidth, int minHeight, int maxWidth, int maxHeight, int maxRatio, int minRatio);
    void SetSkewMethod(int method) { m_nSkewMethod = method; }
    // Restarts the generator of the random-sample fit.
    void SetRandomSeed(unsigned seed) { m_random.seed(seed); }

    // 1 when an angle was written; 0 otherwise (the angle untouched for a source that is not
    // 1-bit or, with method 2, a component count outside 15 .. 145; set to 0 when the fit finds
    // fewer than 5 inliers).
    int CalculateSkew(CRawImage& image, double& angle);
    // Fills rects with the components that pass the size and ratio filters; 1.
    int CalConnectedComponents(CRawImage& image, std::vector<tagRECT>& rects);

    int CalculateSkewByHorLine(CRawImage& image, double& angle);
    int CalculateSkewByWordLine(CRawImage& image, double& angle);
    // 0 with fewer than two components held (no line through two of them), else 1; slope and
    // bestCount change only when an iteration beats bestCount.
    int RansacLineFit(CRawImage& image, double& slope, int& bestCount);

    int CalWordLinePos(CRawImage& image, std::vector<tagRECT>& components, std::vector<tagRECT>& bands);
    // The bands of a row profile, appended: each run of rows from one above 0.5 on while they
    // stay at 0.5 or more, as (0, first row, width - 1, the row that ends the run); a run still
    // open at the last row is no band.  1 (also for no profile).  Every band finder of the
    // library uses this one.
    static int CalWordLinePos(const double* profile, int height, int width, std::vector<tagRECT>& bands);
    // A row profile smoothed by the median of three of the rows' integer parts; the first and
    // last rows keep their values.
    static std::vector<double> MedianSmoothed(const std::vector<double>& profile);
    int EstimateSkew(CRawImage& image, std::vector<tagRECT>& components, std::vector<tagRECT>& bands,
                     double& angle);
    int CalCurLineNCC(tagRECT band, std::vector<tagRECT>& components, std::vector<KNNC>& chains);
    int EstimateSkew(CRawImage& image, std::vector<KNNC>& chains, double& angle);
    bool IsValidNNC(const tagRECT& last, const tagRECT& next);
    int EstimateSkewBySingleLine(std::vector<tagRECT>& chain, double& angle);

    int CalculateHorLinePos(CRawImage& image, std::vector<tagRECT>& lines);
    // 0 with fewer than 3 lines, or when one of the three widest yields no slope; else 1.
    int EstimateSkewByLine(CRawImage& image, std::vector<tagRECT>& lines, double& angle);
    // 0 when fewer than 20 columns of the rectangle hold black; else 1 (slope written unless the
    // fit is degenerate).
    int CalculateLineDirection(CRawImage& image, tagRECT rect, double& slope);
    int EraseVerStroke(CRawImage& image, int maxLength);
    int UnionCC(std::vector<tagRECT>& rects);

    void polyFitNew(std::vector<double>& xs, std::vector<double>& ys, int n, double& slope, double& intercept);
    int LeastSquare(std::vector<tagPOINT>& points, double& slope);
    static int mid(int a, int b, int c);

    static bool sort_x(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
    static bool sort_line_length(const tagRECT& a, const tagRECT& b) {
        return a.right - a.left > b.right - b.left;
    }
    static bool sort_knnc(const KNNC& a, const KNNC& b) { return a.m_vecRect.size() > b.m_vecRect.size(); }

private:
    int m_nMaxHeight = 50;
    int m_nMaxWidth = 40;
    int m_nMinHeight = 6;
    int m_nMinWidth = 6;
    int m_nMinRatio = -1;
    int m_nMaxRatio = 10000;
    int m_nSkewMethod = 0;
    std::vector<tagRECT> m_vecCC;
    std::minstd_rand m_random{1u};
};
