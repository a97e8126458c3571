// A-contrario edge chains and line segments.
//
// RNFAEdge: Canny edge pixels (Canny_TEV 11/30 on the 3x3-mean-smoothed grey image) are taken
// strongest first (magnitude buckets of 20) and linked into chains by a walk over the eight
// neighbours that keeps the orientation class (16 classes of the level-line angle) continuous: a
// step into an incompatible class must be followed by a compatible one.  A chain is kept when it
// is less likely, by the image's own magnitude distribution, than a chain of minimum length whose
// weakest pixel has the reference gradient (Helmholtz principle).
//
// RNFALines: each chain is cut into least-squares segments (a seed of m_nMinLineLen pixels fitting
// within 2 pixels, grown while pixels stay within 2 pixels, refitted as it grows) and each segment
// is validated by its number of false alarms: (W x H)^2 times the binomial tail of its pixels
// aligned with it to within pi/8, at precision 1/8; NFA <= 1 keeps it.
//
// Coordinates: x column, y row (rows top-down).  Segment angles handed out are 0..180 degrees,
// y pointing up.  One object serves one image at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "detect/LineRecords.h"
#include "detect/edge/MatrixFilters.h"

struct MyPoint {
    int64_t x = 0;
    int64_t y = 0;
};

struct RNFALineEquation {
    int type = 0;  // 1: y = slope x + intercept; 2: x = slope y + intercept; 0: not fitted
    float slope = 0.0f;
    float intercept = 0.0f;
};

struct MyLine {
    std::vector<MyPoint> pixels;
    double startX = 0, startY = 0, endX = 0, endY = 0;
    RNFALineEquation equation;
};

using EdgeChains = std::vector<std::vector<MyPoint>>;

class RNFAEdge {
public:
    explicit RNFAEdge(int threshold);

    void Process(const CRawImage* image, EdgeChains& chains);
    int Preprocess();
    bool DrawRNFAEdge(CRawImage& image, const char* unused, const EdgeChains& chains);

    // The steps of Process.  The edge map is the Canny output (non-zero on edges).
    bool ExtractEdgePixel(CRawImage* edgeMap, std::vector<MyPoint>& points);
    bool ExtractEdgeChain(CRawImage* edgeMap, const std::vector<MyPoint>& points, EdgeChains& chains);
    bool ValidateEdgeChain(EdgeChains& chains);
    bool CalGradientAndOrientation(double& maxMagnitude);
    // The orientation class (0 to 15) of the derivatives gx, gy: the sixteenth of the turn, from
    // -pi, that holds the level-line angle atan2(gx, -gy).
    static unsigned char OrientationClass(int gx, int gy);
    // The level-line angle atan2(gx, -gy) at a pixel of the last image processed, in radians.
    double AngleAt(int64_t x, int64_t y) const;
    bool BuildEightNeighborhood();
    // One step of a walk from (x, y); the cursors point at the pixel in the packed edge map and
    // in m_orientBin.
    bool Search(int& x, int& y, unsigned char*& edge, unsigned char*& orient, bool& flag);

    int m_nRows = 0;
    int m_nCols = 0;
    int m_nMinChainLen = 0;
    CRawImage m_grayImage;
    double m_dGradThreshold = 0;
    CRawImage m_srcImage;
    MatData<double> m_gradMag;
    MatData<unsigned char> m_orientBin;
    std::vector<double> m_gradProb;
    std::vector<int> m_nbrOffset;
    std::vector<int> m_nbrDx;
    std::vector<int> m_nbrDy;

private:
    bool MakeGrey(const CRawImage& source);
    double TailShare(double magnitude) const;
    std::vector<unsigned char> m_edges;  // packed W x H copy of the edge map, cleared by the walks
    MatData<int> m_gx, m_gy;             // the Sobel derivatives, shared by the gradient and Canny,
                                         // kept for AngleAt
};

class RNFALines {
public:
    explicit RNFALines(int threshold);

    bool Process(const CRawImage* image);
    // Mode: 1 segments fitted as y on x, 2 as x on y, 3 both (outside 1..3 counts as 3).
    bool GetLine(std::vector<LIINE_INFO>& lines, float scale, int mode);
    bool VsGetLine(std::vector<LIINE_INFO>& lines, float scale, int mode);
    bool LineTran(const MyLine& line, LIINE_INFO& record, float scale);
    bool LineFit();

    void GetLineFromPixelChain(const MyPoint* pixels, int count);
    bool LeastSquaresLineFit(const MyPoint* pixels, int64_t count, RNFALineEquation& equation, double& error);
    bool CheckLineValidity();
    // The binomial tail: sum over i = k..n of C(n, i) p^i (1 - p)^(n - i), summed from i = n down.
    static double BinProbability(int n, int k, double p);
    // The number of false alarms of a segment of `length` pixels of which `aligned` agree.
    double NumberOfFalseAlarms(int length, int aligned) const;
    // The segment's angle, 0..180 degrees, y pointing up.
    static int SegmentAngle(const RNFALineEquation& equation);

    std::vector<MyLine> m_lines;
    RNFAEdge m_edge;
    MatData<double> m_angle;
    EdgeChains m_chains;
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nMinLineLen = 0;
    double m_dNumTests = 0;
    double m_dMaxFitError = 2.0;

private:
    bool Select(std::vector<LIINE_INFO>& lines, float scale, int mode, bool nearAxes);
};
