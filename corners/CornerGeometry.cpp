// The geometry the corner roads share: crossing points, clamping, the four-line closure check,
// distances and the 3 x 3 homography with its own Gaussian elimination (full pivoting).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"

namespace corners {

bool CrossLines(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4, int& outX, int& outY) {
    const int32_t dxA = static_cast<int32_t>(p2.x - p1.x), dyA = static_cast<int32_t>(p2.y - p1.y);
    const int32_t dxB = static_cast<int32_t>(p4.x - p3.x), dyB = static_cast<int32_t>(p4.y - p3.y);
    // Each product is exact while both differences stay below 46341 in size; beyond that it can
    // wrap.
    const int32_t ab = corners::Mul32(dyA, dxB), ba = corners::Mul32(dyB, dxA);
    const double det = static_cast<double>(ab) - static_cast<double>(ba);
    // The products are integers, so this means det is 0: parallel lines or a segment of no length.
    if (det > -1e-6 && det < 1e-6) return false;
    double x, y;
    if (dxA != 0) {
        // Equating both lines and multiplying by dxA * dxB gives x. For (0,0)-(10,0) and
        // (4,-5)-(4,5), ab = 0 and ba = 100, so x = -400 / -100 = 4.
        x = (static_cast<double>(ab) * static_cast<double>(p1.x) - static_cast<double>(ba) * static_cast<double>(p3.x) +
             static_cast<double>(corners::Mul32(dxA, dxB)) * static_cast<double>(p3.y - p1.y)) /
            det;
        y = (static_cast<double>(dyA) * (x - static_cast<double>(p1.x)) +
             static_cast<double>(dxA) * static_cast<double>(p1.y)) /
            static_cast<double>(dxA);
    } else {
        x = static_cast<double>(p1.x);
        // Here det equals ab and is not 0, so dxB cannot be 0 in this division.
        y = static_cast<double>(p3.y + (static_cast<int64_t>(dyB) * (p1.x - p3.x)) / dxB);
    }
    // Truncation goes toward zero: 7.6 gives 8, but a value between -1.5 and 0 gives 0.
    outX = corners::TruncToInt(x + 0.5);
    outY = corners::TruncToInt(y + 0.5);
    return true;
}

}  // namespace corners

using corners::CrossLines;

std::pair<int, int> CConfirmRURuzuCorners::GetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4) {
    int x = -1, y = -1;
    if (!CrossLines(p1, p2, p3, p4, x, y)) return {-1, -1};
    return {x, y};
}

// Moves an outside point to the nearest edge pixel and tells whether it was inside beforehand: in
// an image 800 wide, x = 800 becomes 799 with the answer false.
bool CConfirmRURuzuCorners::CheckPointValid(tagPOINT& point) {
    bool inside = true;
    if (point.x < 0) {
        point.x = 0;
        inside = false;
    } else if (point.x >= m_nImgWidth) {
        point.x = m_nImgWidth - 1;
        inside = false;
    }
    if (point.y < 0) {
        point.y = 0;
        inside = false;
    } else if (point.y >= m_nImgHeight) {
        point.y = m_nImgHeight - 1;
        inside = false;
    }
    return inside;
}

// Expects the lines in the order left, right, top, bottom, and gives the corners as top left, top
// right, bottom left, bottom right. out is written only when every test passes.
bool CConfirmRURuzuCorners::CheckClosedRect(FOUR_LIINES set, FOUR_POINTS& out) {
    const LIINE_INFO& L = set.lines[0];
    const LIINE_INFO& R = set.lines[1];
    const LIINE_INFO& T = set.lines[2];
    const LIINE_INFO& B = set.lines[3];
    const LIINE_INFO* firsts[4] = {&L, &R, &L, &R};
    const LIINE_INFO* seconds[4] = {&T, &T, &B, &B};
    tagPOINT c[4];
    for (int i = 0; i < 4; ++i) {
        int x = -1, y = -1;
        if (!CrossLines(firsts[i]->ptStart, firsts[i]->ptEnd, seconds[i]->ptStart, seconds[i]->ptEnd, x, y))
            return false;
        if (x < 0 || y < 0 || x >= m_nImgWidth || y >= m_nImgHeight) return false;
        c[i].x = x;
        c[i].y = y;
    }
    // A segment may overrun its corner by up to 5 pixels but stop short by any distance: with the
    // top line starting at x = 100, the top left corner passes up to x = 105. Segments must start
    // at their left or top end.
    const int64_t tol = 5;
    if (!(c[0].x <= T.ptStart.x + tol && c[0].y <= L.ptStart.y + tol)) return false;
    if (!(c[1].x >= T.ptEnd.x - tol && c[1].y <= R.ptStart.y + tol)) return false;
    if (!(c[2].x <= B.ptStart.x + tol && c[2].y >= L.ptEnd.y - tol)) return false;
    if (!(c[3].x >= B.ptEnd.x - tol && c[3].y >= R.ptEnd.y - tol)) return false;
    for (int i = 0; i < 4; ++i) out.pt[i] = c[i];
    return true;
}

int CConfirmRURuzuCorners::qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p) {
    return m_lineDetector.qxgetDistancePoint2Line(a, b, p);
}

int CConfirmRURuzuCorners::qxgetDistance(const tagPOINT& a, const tagPOINT& b) { return SegmentLength(a, b); }

// Works in place: b ends up holding the solution and a is overwritten. After -1 for a missing
// pivot both may be partly changed.
int CConfirmRURuzuCorners::gauss(double** a, double* b, int n) {
    if (a == nullptr || b == nullptr || n <= 0) return -1;
    std::vector<int> js(static_cast<size_t>(n));
    for (int k = 0; k < n - 1; ++k) {
        double best = 0.0;
        int pr = k, pc = k;
        for (int i = k; i < n; ++i)
            for (int j = k; j < n; ++j) {
                const double v = std::fabs(a[i][j]);
                if (v > best) {
                    best = v;
                    pr = i;
                    pc = j;
                }
            }
        // Rejects a pivot too small to alter 1.0 when added, roughly 1e-16; this limit does not
        // scale with the matrix.
        if (best + 1.0 == 1.0) return -1;
        js[k] = pc;
        // Columns are swapped in all rows because back substitution still reads the finished ones;
        // the row swap can start at column k.
        if (pc != k)
            for (int i = 0; i < n; ++i) std::swap(a[i][k], a[i][pc]);
        if (pr != k) {
            for (int j = k; j < n; ++j) std::swap(a[k][j], a[pr][j]);
            std::swap(b[k], b[pr]);
        }
        const double pivot = a[k][k];
        for (int j = k + 1; j < n; ++j) a[k][j] /= pivot;
        b[k] /= pivot;
        for (int i = k + 1; i < n; ++i) {
            const double f = a[i][k];
            for (int j = k + 1; j < n; ++j) a[i][j] -= f * a[k][j];
            b[i] -= f * b[k];
        }
    }
    const double d = a[n - 1][n - 1];
    if (std::fabs(d) + 1.0 == 1.0) return -1;
    b[n - 1] /= d;
    for (int i = n - 2; i >= 0; --i) {
        double t = 0.0;
        for (int j = i + 1; j < n; ++j) t += a[i][j] * b[j];
        // Rows before the last were divided by their pivot, so their diagonal counts as 1.
        b[i] -= t;
    }
    js[n - 1] = n - 1;
    // Undoes the column swaps, last one first. For 2y = 4 and x = 3 the pivot lies in column 1, b
    // becomes (2, 3), and the swap restores (3, 2).
    for (int k = n - 1; k >= 0; --k)
        if (js[k] != k) std::swap(b[k], b[js[k]]);
    return 0;
}

int CConfirmRURuzuCorners::qxgetPerspectiveTransformEx(const double src[4][2], const double dst[4][2],
                                                       double M[3][3]) {
    std::vector<double> cells(64, 0.0);
    double* rows[8];
    double rhs[8];
    for (int i = 0; i < 8; ++i) rows[i] = &cells[static_cast<size_t>(i) * 8];
    for (int i = 0; i < 4; ++i) {
        const double x = src[i][0], y = src[i][1], X = dst[i][0], Y = dst[i][1];
        double* r = rows[i];
        // With M[2][2] fixed at 1, clearing the denominator gives m0*x + m1*y + m2 - X*x*m6 -
        // X*y*m7 = X. Rows 4 to 7 do the same for Y.
        r[0] = x, r[1] = y, r[2] = 1, r[6] = -X * x, r[7] = -X * y;
        rhs[i] = X;
        double* s = rows[4 + i];
        s[3] = x, s[4] = y, s[5] = 1, s[6] = -Y * x, s[7] = -Y * y;
        rhs[4 + i] = Y;
    }
    // On failure M keeps its former contents.
    if (gauss(rows, rhs, 8) != 0) return -1;
    for (int i = 0; i < 8; ++i) M[i / 3][i % 3] = rhs[i];
    M[2][2] = 1.0;
    return 0;
}

void CConfirmRURuzuCorners::transformPoint(float u, float v, float& x, float& y, const double M[3][3]) {
    const double du = u, dv = v;
    const double w = M[2][0] * du + M[2][1] * dv + M[2][2];
    x = static_cast<float>((M[0][0] * du + M[0][1] * dv + M[0][2]) / w);
    y = static_cast<float>((M[1][0] * du + M[1][1] * dv + M[1][2]) / w);
}

void CConfirmRURuzuCorners::RevetransformPoint(float fx, float fy, float& u, float& v, const double M[3][3]) {
    const double m0 = M[0][0], m1 = M[0][1], m2 = M[0][2], m3 = M[1][0], m4 = M[1][1], m5 = M[1][2];
    const double m6 = M[2][0], m7 = M[2][1], m8 = M[2][2];
    const double x = corners::TruncToInt(fx), y = corners::TruncToInt(fy);
    // Solves the two mapping equations for u and v without inverting M. For a pure shift of 5 in
    // x, den is -1 and x = 12 gives u = 7. When den is near 0, u and v stay as the caller set
    // them.
    const double den = (m6 * m4 - m3 * m7) * x + (m7 * m0 - m1 * m6) * y + (m1 * m3 - m4 * m0);
    if (den > -1e-6 && den < 1e-6) return;
    u = static_cast<float>(((m2 * m4 - m5 * m1) + (m7 * m5 - m4 * m8) * x + (m8 * m1 - m2 * m7) * y) / den);
    v = static_cast<float>(((m0 * m5 - m3 * m2) + (m8 * m3 - m5 * m6) * x + (m6 * m2 - m0 * m8) * y) / den);
}
