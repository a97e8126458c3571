// Passport refinement:
//   AccurateCropPassport  with a machine-readable line (element 0 of m_vecIDNumber, M): the page
//                         placed around it (ResizeRegionByJiduma), its sides snapped to border
//                         lines on the page's side of M; without one: a tall text region cut to
//                         the page's 125 x 88 proportion and the driving-licence refinement
//   ResizeSide            a side moved out to the text region when more than 4 text rectangles
//                         reach into the strip between them
//
// Line centres and lengths as for the licence refinement (centres halved toward zero).
#include <algorithm>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"

using cropgeom::LineCX;
using cropgeom::LineCY;
using cropgeom::LineLen;
using cropgeom::RectH;
using cropgeom::RectW;
using cropgeom::ScanSide;

void CAutoCrop::AccurateCropPassport(CRawImage& image, Rects& rects, tagRECT& text, Lines& hor, Lines& ver,
                                     bool horizontal, int topBottomMode, int leftRightMode) {
    if (m_vecIDNumber.empty()) {
        if (horizontal && RectH(text) > RectW(text)) {
            const int64_t top = text.bottom - static_cast<int64_t>(RectW(text)) * 88 / 125;
            text.top = top <= 1 ? 1 : top;
        }
        AccurateCropDrivingLicense(image, rects, text, hor, ver, horizontal, topBottomMode, leftRightMode);
        if (!m_vecCropRect.empty()) ResizeSide(rects, text, m_vecCropRect[0], false, 0);
        return;
    }
    const tagRECT m = m_vecIDNumber[0];
    tagRECT n = text;
    int direct = 0;
    float angle = 0;
    ResizeRegionByJiduma(horizontal, n, direct, angle);
    const tagRECT j = n;
    const int64_t t = n.top, b = n.bottom, l = n.left, r = n.right;
    const int H = RectH(n), W = RectW(n);

    // Top: the nearest long line, never one on or below the machine-readable line.
    int64_t best = m_nWidth;
    ScanSide(hor.begin(), hor.end(), true, true, t - H / 4, std::min<int64_t>(t + H / 4, m.top), l, r,
             [&](const LIINE_INFO& line, int64_t cy) {
                 if (LineLen(line) > W / 4 && std::llabs(cy - t) < best) {
                     best = std::llabs(cy - t);
                     n.top = cy;
                 }
             });
    // Bottom, left and right: the strictly longest line in the window, never across the line.
    const auto longest = [](int64_t& side) {
        return [&side, most = 0](const LIINE_INFO& line, int64_t at) mutable {
            if (LineLen(line) > most) {
                most = LineLen(line);
                side = at;
            }
        };
    };
    ScanSide(hor.rbegin(), hor.rend(), true, false, b + H / 8, std::max<int64_t>(b - H / 8, m.bottom), l, r,
             longest(n.bottom));
    int64_t newLeft = n.left, newRight = n.right;
    ScanSide(ver.begin(), ver.end(), false, true, l - W / 8, std::min<int64_t>(l + W / 8, m.left), n.top, n.bottom,
             longest(newLeft));
    ScanSide(ver.rbegin(), ver.rend(), false, false, r + W / 8, std::max<int64_t>(r - W / 8, m.right), n.top,
             n.bottom, longest(newRight));
    n.left = newLeft;
    n.right = newRight;
    ResizeSide(rects, j, n, false, direct);
    AppendResult(n, direct, angle);
}

void CAutoCrop::ResizeSide(Rects& rects, tagRECT text, tagRECT& n, bool /*unused*/, int side) {
    // More than 4 text rectangles touch the strip (touching edges count, 32-bit comparison).
    const auto crowded = [&](const tagRECT& strip) {
        int count = 0;
        for (const tagRECT& t : rects) {
            const auto lo = [](int64_t a, int64_t c) { return static_cast<int32_t>(std::max(a, c)); };
            const auto hi = [](int64_t a, int64_t c) { return static_cast<int32_t>(std::min(a, c)); };
            if (lo(t.left, strip.left) <= hi(t.right, strip.right) && lo(t.top, strip.top) <= hi(t.bottom, strip.bottom))
                ++count;
        }
        return count > 4;
    };
    const auto top = [&] {
        if (text.top < n.top && crowded({0, text.top, m_nWidth, n.top})) n.top = std::max<int64_t>(text.top - 5, 0);
    };
    const auto bottom = [&] {
        if (n.bottom < text.bottom && crowded({0, n.bottom, m_nWidth, text.bottom}))
            n.bottom = std::min<int64_t>(text.bottom + 5, m_nHeight);
    };
    const auto left = [&] {
        if (text.left < n.left && crowded({text.left, 0, n.left, m_nHeight}))
            n.left = std::max<int64_t>(text.left - 5, 0);
    };
    const auto right = [&] {
        if (n.right < text.right && crowded({n.right, 0, text.right, m_nHeight}))
            n.right = std::min<int64_t>(text.right + 5, m_nWidth);
    };
    switch (side) {
        case 0: top(); bottom(); left(); right(); break;
        case 1: top(); break;
        case 2: right(); break;
        case 3: bottom(); break;
        case 4: left(); break;
        default: break;
    }
}
