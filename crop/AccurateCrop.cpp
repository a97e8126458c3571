// ID-card rectangle refinement: the text region of one card becomes the card's rectangle.
//   AccurateCrop          number-line route (ID cards whose number line the direction judge found)
//                         or border-line route (the border lines around the text chosen as sides,
//                         the rest completed by the card's ratio); appends one result
//   ResizeRegionByID      the card placed around its number line: s, a character row, sets the
//                         card height 540s/57; the line's place in the text gives the direction
//   ResizeRegionByLine    the sides of that card snapped to near border lines, never across the
//                         number line (bottom, left, right)
//   CalIDAngle            the mean slope of the number line's characters
//   ResizeRegionByJiduma  a passport page placed around its machine-readable line (125 x 88 page)
//
// m_vecIDNumber: element 0 the line N, then its characters.  Integer arithmetic truncates toward
// zero, each product before its division (45A/55 is (45 * A) / 55).  Limits: a left or top not
// above 1 becomes 1, a right at or beyond m_nWidth becomes m_nWidth - 1, a bottom at or beyond
// m_nHeight becomes m_nHeight - 1.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"

using cropgeom::CharStats;
using cropgeom::LineCX;
using cropgeom::LineCY;
using cropgeom::LineLen;
using cropgeom::RectH;
using cropgeom::RectW;
using cropgeom::ScanSide;
using cropgeom::StatsOf;

namespace {

// One character row of the number line: the mean plus the mean again when the largest lies far
// above it (more than a quarter), else plus the largest.
int64_t RowOf(int mean, int largest) {
    return static_cast<int64_t>(mean) + (largest - mean > mean / 4 ? mean : largest);
}

}  // namespace

bool CAutoCrop::AccurateCrop(CRawImage& /*image*/, Rects& /*rects*/, tagRECT text, Lines& hor, Lines& ver,
                             bool horizontal, bool single, int topBottomMode, int leftRightMode) {
    const int64_t l0 = text.left, t0 = text.top, r0 = text.right, b0 = text.bottom;
    if (m_nCropType == 0 && !m_vecIDNumber.empty()) {
        const tagRECT& n = m_vecIDNumber[0];
        const int64_t cx = (n.left + n.right) / 2, cy = (n.top + n.bottom) / 2;
        if (l0 < cx && cx < r0 && t0 < cy && cy < b0) {
            tagRECT c = text;
            int direct = 0;
            float angle = 0;
            ResizeRegionByID(horizontal, c, direct, angle);
            ResizeRegionByLine(hor, ver, c);
            AppendResult(c, direct, angle);
            return true;
        }
    }

    // Border-line route.
    SideLines found;
    ChooseSideLines(text, hor, ver, topBottomMode, leftRightMode, 3, found);
    tagRECT& f = found.rect;
    for (const LIINE_INFO* line : {found.top, found.bottom}) {
        if (!line) continue;
        f.left = std::min(f.left, line->ptStart.x);
        f.right = std::max(f.right, line->ptEnd.x);
    }
    // The top and bottom lines' ends widen the card first; chosen side lines then set the left
    // and right, and stretch a top or bottom that has no line of its own.
    if (found.left) f.left = LineCX(*found.left);
    if (found.right) f.right = std::max(found.right->ptStart.x, found.right->ptEnd.x);
    for (const LIINE_INFO* line : {found.left, found.right}) {
        if (!line) continue;
        if (!found.top) f.top = std::min(f.top, line->ptStart.y);
        if (!found.bottom) f.bottom = std::max(f.bottom, line->ptEnd.y);
    }
    if (RectW(f) < m_nRefCardWidth / 3 || RectH(f) < m_nRefCardHeight / 3) return false;

    const bool lf = found.left, tf = found.top, rf = found.right, bf = found.bottom;
    if (m_nCropType == 1 || m_nCropType == 2) {
        ResizeRegion(lf, tf, rf, bf, single, horizontal, horizontal ? 5.0 / 3.0 : 0.6, text, f);
        ResizeRegionByCandidateLine(found.horCand, found.verCand, horizontal, 5.0 / 3.0, text, f);
        ResizeRegionByRatio(lf, tf, rf, bf, horizontal, 5.0 / 3.0, text, f);
    } else if (m_nCropType == 0) {
        ResizeRegion(lf, tf, rf, bf, single, horizontal, horizontal ? 85.0 / 55.0 : 55.0 / 85.0, text, f);
        ResizeRegionByCandidateLine(found.horCand, found.verCand, horizontal, 85.0 / 55.0, text, f);
    }
    AppendResult(f, 0, m_fAngle);
    return false;
}

void CAutoCrop::ChooseSideLines(const tagRECT& k, Lines& hor, Lines& ver, int topBottomMode, int leftRightMode,
                                int d, SideLines& out) {
    const int W = RectW(k), H = RectH(k);
    const int64_t far = std::max(m_nWidth, m_nHeight);
    int topLen = 0, bottomLen = 0, leftLen = 0, rightLen = 0;
    int64_t topDist = far, bottomDist = far, leftDist = far, rightDist = far;
    const auto better = [](int mode, int len, int bestLen, int64_t dist, int64_t bestDist) {
        return (mode == 1 && len > bestLen) || (mode == 0 && dist < bestDist);
    };
    out = SideLines{};
    out.rect = k;
    for (const LIINE_INFO& line : hor) {
        const int cx = LineCX(line), cy = LineCY(line);
        if (cx < k.left || cx > k.right || cy < k.top - H / d) continue;
        if (cy > k.bottom + H / d) break;
        const int len = LineLen(line);
        if (len <= W / 3) continue;
        out.horCand.push_back(line);
        if (better(topBottomMode, len, topLen, std::llabs(cy - k.top), topDist) && cy < k.top + H / d) {
            if (len > W / 2) {
                out.top = &line;
                out.rect.top = cy;
                topLen = len;
                topDist = std::llabs(cy - k.top);
            }
        } else if (better(topBottomMode, len, bottomLen, std::llabs(cy - k.bottom), bottomDist) &&
                   cy > k.top + (d - 1) * H / d && len > W / 2) {
            out.bottom = &line;
            out.rect.bottom = cy;
            bottomLen = len;
            bottomDist = std::llabs(cy - k.bottom);
        }
    }
    for (const LIINE_INFO& line : ver) {
        const int cx = LineCX(line), cy = LineCY(line);
        if (cy < k.top || cy > k.bottom || cx < k.left - W / d) continue;
        if (cx > k.right + W / d) break;
        const int len = LineLen(line);
        if (len <= H / 3) continue;
        if (cx < k.left + W / d || cx > k.left + (d - 1) * W / d) out.verCand.push_back(line);
        if (better(leftRightMode, len, leftLen, std::llabs(cx - k.left), leftDist) && cx < k.left + W / d) {
            if (len > H / 2) {
                out.left = &line;
                out.rect.left = cx;
                leftLen = len;
                leftDist = std::llabs(cx - k.left);
            }
        } else if (better(leftRightMode, len, rightLen, std::llabs(cx - k.right), rightDist) &&
                   cx > k.left + (d - 1) * W / d && len > H / 2) {
            out.right = &line;
            out.rect.right = std::max(static_cast<int32_t>(line.ptStart.x), static_cast<int32_t>(line.ptEnd.x));
            rightLen = len;
            rightDist = std::llabs(cx - k.right);
        }
    }
}

void CAutoCrop::ResizeRegionByID(bool horizontal, tagRECT& c, int& direct, float& angle) {
    direct = 0;
    angle = 0;
    if (m_vecIDNumber.empty()) return;
    const CharStats st = StatsOf(m_vecIDNumber);
    CalIDAngle(horizontal, st.meanWidth, st.meanHeight, angle);
    const tagRECT n = m_vecIDNumber[0];
    if (horizontal) {
        const int64_t s = RowOf(st.meanHeight, st.maxHeight);
        const int64_t a = 540 * s / 57, bw = 85 * a / 55;
        if (c.top * 3 / 5 + c.bottom * 2 / 5 > (n.top + n.bottom) / 2) {
            direct = 3;
            c.top = LimitLeftTop(n.top - 6 * a / 55);
            c.left = LimitLeftTop(n.left - 10 * bw / 85);
        } else {
            direct = 1;
            c.top = LimitLeftTop(n.top - 45 * a / 55);
            c.left = LimitLeftTop(n.left - 30 * bw / 85);
        }
        c.right = LimitRight(c.left + bw);
        c.bottom = LimitBottom(c.top + a);
        return;
    }
    const int64_t s = RowOf(st.meanWidth, st.maxWidth);
    const int64_t wc = 540 * s / 57, hc = 85 * wc / 55;
    if (n.left + n.right < c.left + c.right) {
        direct = 2;
        c.top = LimitLeftTop(n.top - 30 * hc / 85);
        c.left = LimitLeftTop(n.left - 6 * wc / 55);
        c.right = LimitRight(c.left + wc);
    } else {
        direct = 4;
        c.top = LimitLeftTop(n.top - 10 * hc / 85);
        c.right = LimitRight(n.right + 6 * wc / 55);
        c.left = LimitLeftTop(c.right - wc);
    }
    c.bottom = LimitBottom(c.top + hc);
}

void CAutoCrop::ResizeRegionByLine(Lines& hor, Lines& ver, tagRECT& c) {
    // Without a number line the sides are bounded by the search windows alone.
    const bool hasN = !m_vecIDNumber.empty();
    const tagRECT n = hasN ? m_vecIDNumber[0] : tagRECT{};
    const int W = RectW(c), H = RectH(c), h8 = H / 8, w8 = W / 8;
    // The nearest of the lines (visited in the given order) longer than minLen; first of equals.
    struct Nearest {
        int64_t target;
        int minLen;
        int64_t best = std::numeric_limits<int64_t>::max();
        int64_t at = 0;
        bool found = false;
        void Offer(int64_t v, int len) {
            if (len > minLen && std::llabs(v - target) < best) {
                best = std::llabs(v - target);
                at = v;
                found = true;
            }
        }
    };

    const auto offer = [](Nearest& side) {
        return [&side](const LIINE_INFO& l, int64_t at) { side.Offer(at, LineLen(l)); };
    };
    Nearest top{c.top, W / 4}, bottom{c.bottom, W / 4};
    ScanSide(hor.begin(), hor.end(), true, true, c.top - h8, c.top + h8, c.left, c.right, offer(top));
    const int64_t bottomStop = hasN ? std::max<int64_t>(c.bottom - h8, n.bottom) : c.bottom - h8;
    ScanSide(hor.rbegin(), hor.rend(), true, false, c.bottom + h8, bottomStop, c.left, c.right, offer(bottom));
    if (top.found) c.top = top.at;
    if (bottom.found) c.bottom = bottom.at;

    Nearest left{c.left, H / 4}, right{c.right, H / 4};
    const int64_t leftStop = hasN ? std::min<int64_t>(c.left + w8, n.left) : c.left + w8;
    ScanSide(ver.begin(), ver.end(), false, true, c.left - w8, leftStop, c.top, c.bottom, offer(left));
    const int64_t rightStop = hasN ? std::max<int64_t>(c.right - w8, n.right) : c.right - w8;
    ScanSide(ver.rbegin(), ver.rend(), false, false, c.right + w8, rightStop, c.top, c.bottom, offer(right));
    if (left.found) c.left = left.at;
    if (right.found) c.right = right.at;
}

void CAutoCrop::CalIDAngle(bool horizontal, int meanWidth, int meanHeight, float& angle) {
    angle = 0;
    if (m_vecIDNumber.size() < 2) return;
    Rects kept;
    for (size_t i = 1; i < m_vecIDNumber.size(); ++i) {
        const tagRECT& r = m_vecIDNumber[i];
        const int d = horizontal ? RectH(r) - meanHeight : RectW(r) - meanWidth;
        if (std::abs(d) <= 9) kept.push_back(r);
    }
    if (kept.size() < 2) return;
    std::sort(kept.begin(), kept.end(), horizontal ? sort_x : sort_y);
    float sum = 0;
    for (size_t i = 1; i < kept.size(); ++i) {
        const tagRECT &p = kept[i - 1], &q = kept[i];
        if (horizontal) {
            const int64_t dx = std::max<int64_t>(1, (q.left + q.right) / 2 - (p.left + p.right) / 2);
            sum += static_cast<double>(p.bottom - q.bottom) / static_cast<double>(dx);
        } else {
            const int64_t dy = std::max<int64_t>(1, (q.top + q.bottom) / 2 - (p.top + p.bottom) / 2);
            sum += static_cast<double>(q.left - p.left) / static_cast<double>(dy);
        }
    }
    angle = sum / static_cast<float>(kept.size() - 1);
}

void CAutoCrop::ResizeRegionByJiduma(bool horizontal, tagRECT& c, int& direct, float& angle) {
    if (m_vecIDNumber.empty()) return;
    const CharStats st = StatsOf(m_vecIDNumber);
    CalIDAngle(horizontal, st.meanWidth, st.meanHeight, angle);
    const tagRECT n = m_vecIDNumber[0];
    // A 125 x 88 page on which s is 5.5 units: long side 2000s/88, short side 16s.
    const int64_t s = horizontal ? RowOf(st.meanHeight, st.maxHeight) : RowOf(st.meanWidth, st.maxWidth);
    const int64_t lw = 2000 * s / 88, shortSide = 16 * s;
    if (horizontal) {
        if (n.top + n.bottom < c.top + c.bottom) {
            direct = 3;
            c.top = LimitLeftTop(n.top - 128 * s / 88);
            c.left = LimitLeftTop(n.left - 9 * lw / 125);
            c.right = LimitRight(std::max(c.left + lw, n.right));
        } else {
            direct = 1;
            c.top = LimitLeftTop(n.bottom - 1296 * s / 88);
            c.left = LimitLeftTop(n.left - 6 * lw / 125);
            c.right = LimitRight(n.right + 9 * lw / 125);
        }
        c.bottom = LimitBottom(std::max(c.top + shortSide, n.bottom));
        return;
    }
    if (n.left + n.right < c.left + c.right) {
        direct = 2;
        c.top = LimitLeftTop(n.top - 6 * lw / 125);
        c.left = LimitLeftTop(n.left - 128 * s / 88);
        c.right = LimitRight(std::max(c.left + shortSide, n.right));
    } else {
        direct = 4;
        c.top = LimitLeftTop(n.top - 9 * lw / 125);
        c.right = LimitRight(n.right + 128 * s / 88);
        c.left = LimitLeftTop(std::min(c.right - shortSide, n.left));
    }
    c.bottom = LimitBottom(std::max(c.top + lw, n.bottom));
}
