// CLineDectorOnLSD: straight line segments of a grey image by the LSD algorithm (line segment
// detection with a-contrario validation by the number of false alarms, with the density
// refinement), with fixed parameters: scale 0.8 (lsdEx) or 1.0 (lsdExBL), sigma 0.6,
// quantisation 2.0, angle tolerance 22.5 degrees, log epsilon 0, density 0.7, 1024 bins.
//
// What differs from the published algorithm:
//   - every arctangent (pixel level-line angle, region angle, principal axis) is the
//     single-precision polynomial arctangent FastAtan2Deg, in [0, 360) degrees, turned into
//     radians;
//   - pixels are visited row by row (gradient, norm histogram, seed order within a bin) and the
//     eight neighbours of a region pixel row by row;
//   - subsampling takes source position i * float(1 / scale) and a kernel half-size of
//     ceil(sigma * 3.7169221888498387);
//   - bad arguments never stop the program: the detection answers nothing.
//
// Results: each run appends its segments to m_vecSegments (never emptied by a run) and writes
// their number through n_out.  End points are truncated to ints and clamped into the input image;
// `angle` is the unsigned slope in 0..90 degrees from the clamped end points.
//
// The cache of inverses used by the false-alarm count is one process-wide table, filled on first
// use; detectors are used from one thread.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

struct lineSegment {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float angle = 0.0f;
    float width = 0.0f;
    float p = 0.0f;
    float nfa = 0.0f;
};

// The level-line arctangent of the detector: atan2(y, x) in degrees, [0, 360), computed in single
// precision with a seventh-degree polynomial (maximum error about 0.01 degree).
float FastAtan2Deg(float y, float x);

class CLineDectorOnLSD {
public:
    CLineDectorOnLSD();
    virtual ~CLineDectorOnLSD();
    CLineDectorOnLSD(const CLineDectorOnLSD&) = delete;
    CLineDectorOnLSD& operator=(const CLineDectorOnLSD&) = delete;

    // img holds X * Y grey values row after row.
    void lsdEx(int* n_out, double* img, int X, int Y);                // scale 0.8
    void lsdExBL(int* n_out, double* img, int X, int Y);              // scale 1.0
    void lsd_scale(int* n_out, double* img, int X, int Y, double scale);
    // As lsd_scale, also giving each pixel of the scaled image the number of the segment whose
    // region holds it (from 1; 0 none): *reg_img is allocated with new[] and owned by the caller.
    void lsd_scale_region(int* n_out, double* img, int X, int Y, double scale, int** reg_img,
                          int* reg_x, int* reg_y);
    // Runs on m_pImage with the size of m_image (nothing when m_pImage is null).
    void lsd(int* n_out);

    void LineSegmentDetection(int* n_out, double* img, int X, int Y, double scale,
                              double sigma_scale, double quant, double ang_th, double log_eps,
                              double density_th, int n_bins, int** reg_img, int* reg_x, int* reg_y);

    tagRECT m_rcResult;
    std::vector<lineSegment> m_vecSegments;
    CRawImage m_image;
    double* m_pImage = nullptr;  // owned (new[]); nothing in the system fills it
};
