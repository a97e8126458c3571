// The outline operations of CConnectAnalyzer: the outline walk and the slant of a thin component.
//
// Both number the eight neighbours clockwise on screen from east (y grows downwards) and count a
// neighbour as black only when it is black and off the image border, so a walk never leaves the
// image.  Both start from the topmost black pixel reached by moving up the seed's column.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "imagelib/components/BinaryRow.h"
#include "imagelib/components/ConnectAnalyzer.h"

namespace {

const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

class OutlineGrid {
public:
    explicit OutlineGrid(const CRawImage& image)
        : m_rows(image.m_ppRows), m_width(image.m_nWidth), m_height(image.m_nHeight) {}

    bool Black(int x, int y) const {
        return x > 0 && y > 0 && x < m_width - 1 && y < m_height - 1 && binrow::IsBlack(m_rows[y], x);
    }
    bool Black(int x, int y, int direction) const { return Black(x + kDx[direction], y + kDy[direction]); }
    bool HasBlackNeighbour(int x, int y) const {
        for (int d = 0; d < 8; ++d) {
            if (Black(x, y, d)) return true;
        }
        return false;
    }

    // Moves up the column from the seed while the pixel above is black, never above row 1.
    int StartRow(int x, int y) const {
        while (y > 1 && binrow::IsBlack(m_rows[y - 1], x)) --y;
        return y;
    }

private:
    unsigned char* const* m_rows;
    int m_width;
    int m_height;
};

// Tells when a deterministic walk has fallen into a cycle: the walk's state (point and
// direction) is compared with one saved at steps 1, 2, 4, 8 ... (Brent), so a cycle is found
// within a few times its length and the walk's own length, at no cost in memory.
class CycleGuard {
public:
    bool Repeats(int x, int y, int direction) {
        if (x == m_x && y == m_y && direction == m_direction) return true;
        if (++m_steps == m_power) {
            m_x = x;
            m_y = y;
            m_direction = direction;
            m_power *= 2;
            m_steps = 0;
        }
        return false;
    }

private:
    int m_x = -1, m_y = -1, m_direction = -1;
    int64_t m_steps = 0;
    int64_t m_power = 1;
};

}  // namespace

bool CConnectAnalyzer::OutlineSeedUsable(const tagPOINT& seed) const {
    if (!SeedUsable(seed)) return false;
    return seed.x > 0 && seed.y > 0 && seed.x < m_pSource->m_nWidth - 1 && seed.y < m_pSource->m_nHeight - 1;
}

int CConnectAnalyzer::ForEachPtInConnectRgnEdge(tagPOINT seed, int /*unused*/, ConnectPointCallback callback,
                                                void* user) {
    if (!OutlineSeedUsable(seed)) return 0;
    const OutlineGrid grid(*m_pSource);
    const int startX = static_cast<int>(seed.x);
    const int startY = grid.StartRow(startX, static_cast<int>(seed.y));
    auto report = [&](int x, int y) {
        if (callback) callback(0, x, y, user);
    };
    report(startX, startY);
    // A lone pixel is its own outline.
    if (!grid.HasBlackNeighbour(startX, startY)) return 1;

    int x = startX;
    int y = startY;
    int direction = 0;
    // The walk may fall into a loop that never passes the start again (a start pixel that only
    // hangs off the rest of the component): it then ends with 0.
    CycleGuard guard;
    while (!guard.Repeats(x, y, direction)) {
        if (grid.Black(x, y, direction)) {
            // Turn counter-clockwise while black, then back one step clockwise.
            for (int turns = 0; turns < 8 && grid.Black(x, y, direction); ++turns) direction = (direction + 7) & 7;
            direction = (direction + 1) & 7;
        } else {
            while (!grid.Black(x, y, direction)) direction = (direction + 1) & 7;
        }
        x += kDx[direction];
        y += kDy[direction];
        report(x, y);
        if (x == startX && y == startY) return 1;
    }
    return 0;
}

int CConnectAnalyzer::GetObliquity(int index, double& slope, double tolerance) {
    if (!m_ConnectBlocks.IsValidIndex(index)) return 0;
    const CBlockConnect& block = m_ConnectBlocks[index];
    tagPOINT seed;
    seed.x = block.m_nSeedX;
    seed.y = block.m_nSeedY;
    if (!OutlineSeedUsable(seed)) return 0;
    const int64_t left = block.m_rect.left;
    const int64_t w = block.m_rect.right - left;
    if (w <= 0 || w > m_pSource->m_nWidth) return 0;

    // Topmost and bottommost outline row of every column of the record.
    std::vector<int64_t> topmost(static_cast<size_t>(w), block.m_rect.bottom);
    std::vector<int64_t> bottommost(static_cast<size_t>(w), block.m_rect.top);
    auto visit = [&](int x, int y) {
        const int64_t column = x - left;
        if (column < 0 || column >= w) return;
        topmost[column] = std::min<int64_t>(topmost[column], y);
        bottommost[column] = std::max<int64_t>(bottommost[column], y);
    };

    const OutlineGrid grid(*m_pSource);
    const int startX = static_cast<int>(seed.x);
    const int startY = grid.StartRow(startX, static_cast<int>(seed.y));
    visit(startX, startY);
    // Moore tracing: from each point the first black neighbour clockwise from three steps back
    // of the last move.  The trace ends when it would leave the start the way it first did; a
    // start the outline passes twice (the middle of a thin line's top run) is walked through
    // rather than ending the trace with half the outline.
    int x = startX;
    int y = startY;
    int previous = 0;
    int firstMove = -1;
    CycleGuard guard;
    for (;;) {
        int direction = -1;
        for (int i = 5; i < 13; ++i) {
            if (grid.Black(x, y, (previous + i) & 7)) {
                direction = (previous + i) & 7;
                break;
            }
        }
        if (direction < 0) return 0;  // a lone pixel has no outline to fit
        if (x == startX && y == startY) {
            if (direction == firstMove) break;
            if (firstMove < 0) firstMove = direction;
        }
        if (guard.Repeats(x, y, direction)) return 0;
        x += kDx[direction];
        y += kDy[direction];
        previous = direction;
        visit(x, y);
    }

    int64_t thickness = 0;
    for (int64_t c = 0; c < w; ++c) thickness = std::max(thickness, bottommost[c] - topmost[c]);
    if (thickness > w / 10) return 0;

    // Least-squares line through the centre of every column.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    std::vector<double> centre(static_cast<size_t>(w));
    for (int64_t c = 0; c < w; ++c) {
        const double cx = static_cast<double>(left + c);
        const double cy = static_cast<double>((topmost[c] + bottommost[c]) / 2);
        centre[c] = cy;
        sx += cx;
        sy += cy;
        sxx += cx * cx;
        sxy += cx * cy;
    }
    const double n = static_cast<double>(w);
    const double determinant = n * sxx - sx * sx;
    if (determinant == 0) return 0;
    const double a = (n * sxy - sx * sy) / determinant;
    const double b = (sy * sxx - sxy * sx) / determinant;
    double residual = 0;
    for (int64_t c = 0; c < w; ++c) {
        const double e = a * static_cast<double>(left + c) + b - centre[c];
        residual += e * e;
    }
    // The residual is judged relative to the intercept; a negative intercept would turn every
    // fit into a pass, and a zero one leaves only a perfect fit.
    if (b < 0) return 0;
    if (b == 0 ? residual > 0 : residual / (b * n) > tolerance) return 0;
    slope = a;
    return 1;
}
