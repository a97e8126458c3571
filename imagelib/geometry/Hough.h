// CHough: a line Hough accumulator over (angle, distance) cells.  A point (x, y) votes, for every
// angle theta of the grid, in the distance row of rho = x cos theta + y sin theta; GetPeak
// reads back the fullest cell.  Rows are centred: row distanceCount / 2 holds rho near 0.
#pragma once

#include <memory>

#include "foundation/image/Geometry.h"

class CHough {
public:
    CHough() = default;
    virtual ~CHough() = default;
    CHough(const CHough&) = delete;
    CHough& operator=(const CHough&) = delete;

    // Sizes the grid and clears every cell.  A distance count of 0 becomes twice maxDistance
    // (one row per unit of distance).  1; 0 for negative counts or a grid too large to allocate
    // (the accumulator is then empty).
    int Init(int angleCount, int distanceCount, double maxDistance, double firstAngle, double lastAngle);
    // Votes for every angle; a vote whose distance falls outside the rows is dropped.  1.
    int AddPoint(tagPOINT point);
    // The fullest cell (the last of equal maxima in row-major order): its angle and distance.
    // Returns its count; 0 with angle and distance untouched for an empty accumulator.
    int GetPeak(double& angle, double& distance);

private:
    int m_nAngleCount = 0;
    int m_nDistCount = 0;
    double m_dMaxDist = 0;
    double m_dAngleStep = 0;
    double m_dDistStep = 0;
    double m_dFirstAngle = 0;
    double m_dLastAngle = 0;
    std::unique_ptr<int[]> m_pCells;
    std::unique_ptr<int*[]> m_ppRows;
};
