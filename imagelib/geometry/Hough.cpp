/*
 * Counts, for each sampled angle, how many points share a line at a given distance, then finds the
 * fullest counter. Init allocates one block with a row per distance and a column per angle, plus
 * row pointers into it; AddPoint raises at most one counter per column and GetPeak scans them all.
 * Votes accumulate until the next Init, and a null block makes both calls return early.
 */
#include "imagelib/geometry/Hough.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {
// The grid is refused beyond this many cells (1 GiB of counters).
constexpr long long kMaxCells = (1ll << 30) / sizeof(int);
}  // namespace

int CHough::Init(int angleCount, int distanceCount, double maxDistance, double firstAngle, double lastAngle) {
    m_pCells.reset();
    m_ppRows.reset();
    m_nAngleCount = m_nDistCount = 0;
    m_dMaxDist = maxDistance;
    m_dFirstAngle = firstAngle;
    m_dLastAngle = lastAngle;
    // One angle has no step: it is used as it stands.
    m_dAngleStep = angleCount > 1 ? (lastAngle - firstAngle) / (angleCount - 1) : 0.0;
    if (distanceCount == 0) {
        const double rows = maxDistance * 2;
        // The negated test also refuses NaN, and it bounds the value before the conversion to int;
        // a maximum of 100.7 gives 201 rows.
        if (!(rows >= 0 && rows < static_cast<double>(kMaxCells))) return 0;
        distanceCount = static_cast<int>(rows);
        m_dDistStep = 1;
    } else {
        m_dDistStep = 2 * maxDistance / distanceCount;
    }
    if (angleCount < 0 || distanceCount < 0) return 0;
    const long long cells = static_cast<long long>(angleCount) * distanceCount;
    if (cells > kMaxCells) return 0;
    // A grid without cells still succeeds, but has no block.
    if (cells > 0) {
        m_pCells.reset(new (std::nothrow) int[static_cast<size_t>(cells)]);
        m_ppRows.reset(new (std::nothrow) int*[static_cast<size_t>(distanceCount)]);
        if (!m_pCells || !m_ppRows) {
            m_pCells.reset();
            m_ppRows.reset();
            return 0;
        }
        std::memset(m_pCells.get(), 0, static_cast<size_t>(cells) * sizeof(int));
        for (int i = 0; i < distanceCount; ++i) m_ppRows[i] = m_pCells.get() + static_cast<size_t>(i) * angleCount;
    }
    m_nAngleCount = angleCount;
    m_nDistCount = distanceCount;
    return 1;
}

int CHough::AddPoint(tagPOINT point) {
    if (!m_pCells) return 1;
    const double x = static_cast<double>(point.x), y = static_cast<double>(point.y);
    const int centre = m_nDistCount / 2;
    for (int i = 0; i < m_nAngleCount; ++i) {
        const double theta = m_dFirstAngle + i * m_dAngleStep;
        // Truncation toward zero gives the centre row both signs: with step 1 and 200 rows, -0.7
        // and 0.7 land in row 100, -3.6 in row 97.
        const double offset = std::trunc((x * std::cos(theta) + y * std::sin(theta)) / m_dDistStep);
        // Only rows inside the grid take the vote (a zero step or a point beyond the maximum
        // distance would land anywhere).
        if (!(offset >= -centre - 1.0 && offset < m_nDistCount - centre)) continue;
        const int row = centre + static_cast<int>(offset);
        // An offset of -centre - 1 passes the test above and is dropped here.
        if (row < 0 || row >= m_nDistCount) continue;
        ++m_ppRows[row][i];
    }
    return 1;
}

int CHough::GetPeak(double& angle, double& distance) {
    if (!m_pCells) return 0;
    int best = 0, bestRow = 0, bestColumn = 0;
    for (int row = 0; row < m_nDistCount; ++row) {
        const int* cells = m_ppRows[row];
        for (int i = 0; i < m_nAngleCount; ++i) {
            // With no votes cast, this settles on the last cell, so the outputs are set although
            // the count is 0.
            if (cells[i] >= best) {
                best = cells[i];
                bestRow = row;
                bestColumn = i;
            }
        }
    }
    angle = m_dFirstAngle + bestColumn * m_dAngleStep;
    distance = m_dDistStep * (bestRow - m_nDistCount / 2);
    return best;
}
