// The card rectangle from the border lines found on each side of the text (SelectLinesEx), the
// last of the general road's line roads.
//
// Each side (left, right over the vertical list; top, bottom over the horizontal list) takes the
// best line whose middle lies outside the text by 0 to reach pixels, reach being half the text
// rectangle's longer side; a line scores its length less 1.5 times that distance.  One to three
// sides found: the missing edges are mirrored about the text's centre or completed by the wanted
// width / height ratio r (m_fDstRatio), and the rectangle must fit r within 0.3 (one or two
// sides) or 0.2 (three sides).  Four sides: their crossings are the corners when all lie in the
// work image (answer true when the card is at least as wide as high), else the rectangle they
// span is used.  A rectangle is scaled back to the source (m_fScale), must be at least 500 x 400
// in either orientation, and is cut out of m_imgSrc in place; its corners are appended and the
// answer is false.  Conversions to int saturate at the int range (a quotient by r = 0 reaches the
// image border after the clamps).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cardkinds/CloudGeneral.h"
#include "corners/CornerMath.h"

namespace {

using corners::TruncToInt;

enum Side { kLeft, kRight, kTop, kBottom };

struct Found {
    bool found = false;
    LIINE_INFO line;
};

// Scores every line of the list for one side and takes the best competitor.
Found SearchSide(std::vector<LIINE_INFO>& lines, Side side, const tagRECT& text, int reach) {
    Found result;
    for (LIINE_INFO& line : lines) {
        line.nLength = SegmentLength(line.ptStart, line.ptEnd);
        line.nExtra1 = -10000;
        const bool vertical = side == kLeft || side == kRight;
        const int64_t mid = vertical ? (line.ptStart.x + line.ptEnd.x) / 2 : (line.ptStart.y + line.ptEnd.y) / 2;
        int64_t d = 0;
        switch (side) {
            case kLeft: d = text.left - mid; break;
            case kRight: d = mid - text.right; break;
            case kTop: d = text.top - mid; break;
            case kBottom: d = mid - text.bottom; break;
        }
        if (d < 0 || d > reach) continue;
        line.nExtra1 = TruncToInt(double(line.nLength) - 1.5 * double(d));
        result.found = true;
    }
    if (result.found) {
        std::stable_sort(lines.begin(), lines.end(), CCloudGeneral::sort_singlescore);
        result.line = lines.front();
    }
    return result;
}

// The edges under construction, kept in 64 bits until they are clamped.
struct Box {
    int64_t L = 0, T = 0, R = 0, B = 0;
};

}  // namespace

bool CCloudGeneral::checkCropSize(tagRECT rect) {
    const int64_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    return std::max(w, h) >= 500 && std::min(w, h) >= 400;
}

bool CCloudGeneral::SelectLinesEx(tagRECT text, Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners) {
    corners.clear();
    const int reach = int(std::max(text.right - text.left, text.bottom - text.top) / 2);
    Found f[4];
    f[kLeft] = SearchSide(vertical, kLeft, text, reach);
    f[kRight] = SearchSide(vertical, kRight, text, reach);
    f[kTop] = SearchSide(horizontal, kTop, text, reach);
    f[kBottom] = SearchSide(horizontal, kBottom, text, reach);
    const int k = int(f[kLeft].found) + f[kRight].found + f[kTop].found + f[kBottom].found;
    if (k == 0) return false;

    const LIINE_INFO &left = f[kLeft].line, &right = f[kRight].line, &top = f[kTop].line, &bottom = f[kBottom].line;
    const int64_t W1 = int64_t(m_nWorkWidth) - 1, H1 = int64_t(m_nWorkHeight) - 1;
    const double r = m_fDstRatio;
    const int64_t cx = (text.left + text.right) / 2, cy = (text.top + text.bottom) / 2;
    auto atMost = [](int64_t v, int64_t hi) { return std::min(v, hi); };
    auto atLeast0 = [](int64_t v) { return std::max<int64_t>(v, 0); };
    // Widths from heights by r in single precision, heights from widths by r in double.
    auto widthFor = [&](int64_t height) { return int64_t(TruncToInt(double(float(m_fDstRatio * float(height))))); };
    auto heightFor = [&](int64_t width) { return int64_t(TruncToInt(double(width) / r)); };
    auto offRatio = [&](const Box& b, double tolerance) {
        if (b.B - b.T == 0) return true;
        return double(std::fabs(float(double(b.R - b.L) / double(b.B - b.T)) - m_fDstRatio)) >= tolerance;
    };

    Box b;
    // The edges one found side gives: its own and the mirrored opposite one.
    auto mirrorTop = [&] { b.T = std::min(top.ptStart.y, top.ptEnd.y); b.B = atMost(text.top + text.bottom - b.T, H1); };
    auto mirrorBottom = [&] {
        b.B = std::max(bottom.ptStart.y, bottom.ptEnd.y);
        b.T = atLeast0(text.top + text.bottom - b.B);
    };
    auto mirrorLeft = [&] { b.L = std::min(left.ptStart.x, left.ptEnd.x); b.R = atMost(text.left + text.right - b.L, W1); };
    auto mirrorRight = [&] {
        b.R = std::max(right.ptStart.x, right.ptEnd.x);
        b.L = atLeast0(text.left + text.right - b.R);
    };
    auto widthAbout = [&](int64_t mx) {
        const int64_t wc = widthFor(b.B - b.T);
        b.L = atLeast0(mx - wc / 2);
        b.R = atMost(mx + wc / 2, W1);
    };
    auto heightAbout = [&](int64_t my) {
        const int64_t hc = heightFor(b.R - b.L);
        b.T = atLeast0(my - hc / 2);
        b.B = atMost(my + hc / 2, H1);
    };

    bool tested = true;
    double tolerance = 0.3;
    if (k == 1) {
        if (f[kTop].found || f[kBottom].found) {
            const LIINE_INFO& side = f[kTop].found ? top : bottom;
            f[kTop].found ? mirrorTop() : mirrorBottom();
            widthAbout((std::min(text.left, side.ptStart.x) + std::max(text.right, side.ptEnd.x)) / 2);
        } else {
            const LIINE_INFO& side = f[kLeft].found ? left : right;
            f[kLeft].found ? mirrorLeft() : mirrorRight();
            heightAbout((std::min(text.top, side.ptStart.y) + std::max(text.bottom, side.ptEnd.y)) / 2);
        }
    } else if (k == 2) {
        if (f[kLeft].found && f[kRight].found) {
            b.L = std::min(left.ptStart.x, left.ptEnd.x);
            b.R = std::max(right.ptStart.x, right.ptEnd.x);
            b.T = std::min({text.top, left.ptStart.y, right.ptStart.y});
            b.B = std::max({text.bottom, left.ptEnd.y, right.ptEnd.y});
            if (offRatio(b, 0.2)) heightAbout(cy);
        } else if (f[kTop].found && f[kBottom].found) {
            b.T = std::min(top.ptStart.y, top.ptEnd.y);
            b.B = std::max(bottom.ptStart.y, bottom.ptEnd.y);
            b.L = std::min({text.left, top.ptStart.x, bottom.ptStart.x});
            b.R = std::max({text.right, top.ptEnd.x, bottom.ptEnd.x});
            if (offRatio(b, 0.2)) widthAbout(cx);
        } else {
            f[kTop].found ? mirrorTop() : mirrorBottom();
            f[kLeft].found ? mirrorLeft() : mirrorRight();
        }
    } else if (k == 3) {
        tolerance = 0.2;
        if (f[kLeft].found && f[kRight].found) {
            b.L = std::min(left.ptStart.x, left.ptEnd.x);
            b.R = std::max(right.ptStart.x, right.ptEnd.x);
            const double across = double(b.R - b.L) / r;
            if (!f[kTop].found) {
                b.B = std::max(bottom.ptStart.y, bottom.ptEnd.y);
                b.T = atLeast0(TruncToInt(double(b.B) - across));
            } else {
                b.T = std::min(top.ptStart.y, top.ptEnd.y);
                b.B = atMost(TruncToInt(double(b.T) + across), H1);
            }
        } else {
            b.T = std::min(top.ptStart.y, top.ptEnd.y);
            b.B = std::max(bottom.ptStart.y, bottom.ptEnd.y);
            const float along = float(b.B - b.T) * m_fDstRatio;
            if (!f[kLeft].found) {
                b.R = std::max({top.ptEnd.x, bottom.ptEnd.x, right.ptStart.x, right.ptEnd.x});
                b.L = atLeast0(TruncToInt(double(float(b.R) - along)));
            } else {
                b.L = std::min({top.ptStart.x, bottom.ptStart.x, left.ptStart.x, left.ptEnd.x});
                b.R = atMost(TruncToInt(double(float(b.L) + along)), W1);
            }
        }
    } else {
        tagPOINT c[4] = {GetCrossPoint(left.ptStart, left.ptEnd, top.ptStart, top.ptEnd),
                         GetCrossPoint(right.ptStart, right.ptEnd, top.ptStart, top.ptEnd),
                         GetCrossPoint(left.ptStart, left.ptEnd, bottom.ptStart, bottom.ptEnd),
                         GetCrossPoint(right.ptStart, right.ptEnd, bottom.ptStart, bottom.ptEnd)};
        const bool inside = std::all_of(c, c + 4, [&](const tagPOINT& p) {
            return p.x >= 0 && p.x < m_nWorkWidth && p.y >= 0 && p.y < m_nWorkHeight;
        });
        if (inside) {
            const int h = (qxgetDistancePoint2Line(c[2], c[3], c[0]) + qxgetDistancePoint2Line(c[2], c[3], c[1])) / 2;
            const int w = (qxgetDistancePoint2Line(c[1], c[3], c[0]) + qxgetDistancePoint2Line(c[1], c[3], c[2])) / 2;
            if (h > w) return false;
            FOUR_POINTS out{};
            for (int i = 0; i < 4; ++i) out.pt[i] = c[i];
            corners.push_back(out);
            return true;
        }
        b.T = std::min(top.ptStart.y, top.ptEnd.y);
        b.B = std::max(bottom.ptStart.y, bottom.ptEnd.y);
        b.L = std::min(left.ptStart.x, left.ptEnd.x);
        b.R = std::max(right.ptStart.x, right.ptEnd.x);
        tested = false;
    }

    if (tested) {
        if (b.R - b.L < 1 || b.B - b.T < 1) return false;
        const float deviation = float(std::fabs(double(b.R - b.L) / double(b.B - b.T) - r));
        if (!(double(deviation) < tolerance)) return false;
        if (!(double(m_fScale) > 0.1)) return false;
    }

    auto back = [this](int64_t v) { return int64_t(TruncToInt(double(float(v) / m_fScale))); };
    const tagRECT crop{back(b.L), back(b.T), back(b.R), back(b.B)};
    if (!checkCropSize(crop)) return false;
    m_imgSrc.Crop(nullptr, crop);
    FOUR_POINTS out{};
    out.pt[0] = tagPOINT{crop.left, crop.top};
    out.pt[1] = tagPOINT{crop.right, crop.top};
    out.pt[2] = tagPOINT{crop.left, crop.bottom};
    out.pt[3] = tagPOINT{crop.right, crop.bottom};
    corners.push_back(out);
    return false;
}
