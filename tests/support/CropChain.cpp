#include "CropChain.h"

#include <cstdlib>

namespace testsupport {
namespace {

// On a plain surface the card's edge is the outermost long line: the line of the list lying
// farthest outside the text side (before it when before is true) and longer than minLength; -1
// when there is none.  Centres are (start + end) / 2 on the line's cross axis.
int64_t OutermostOutside(const CAutoCrop::Lines& lines, bool vertical, int64_t side, bool before, int minLength) {
    int64_t best = -1, bestDist = -1;
    for (const LIINE_INFO& l : lines) {
        if (SegmentLength(l.ptStart, l.ptEnd) <= minLength) continue;
        const int64_t c = vertical ? (l.ptStart.x + l.ptEnd.x) / 2 : (l.ptStart.y + l.ptEnd.y) / 2;
        const int64_t d = before ? side - c : c - side;
        if (d >= 0 && d > bestDist) best = c, bestDist = d;
    }
    return best;
}

}  // namespace

CropChainResult RunCropChain(CAutoCrop& crop, CRawImage& grey, const CropChainOptions& options) {
    CropChainResult out;
    CRawImage binary;
    grey.GrayToBinary(&binary, 6);
    crop.m_nWidth = binary.m_nWidth;
    crop.m_nHeight = binary.m_nHeight;
    CRawImage judged(binary);
    CAutoCrop::Rects rects;
    crop.JudgeTextDirection(judged, rects, crop.m_bHorizontal, true);
    tagRECT text{0, 0, binary.m_nWidth, binary.m_nHeight};
    crop.CalTextLineRegion(rects, text, crop.m_bHorizontal, true);

    CAutoCrop::Lines hor, ver;
    crop.DetectLine(grey, hor, ver, 0.3);

    const int64_t tw = text.right - text.left, th = text.bottom - text.top;
    const bool horizontal = crop.m_bHorizontal;
    const double k = horizontal ? options.ratio : 1.0 / options.ratio;
    tagRECT card = text;
    const int64_t left = options.dropLeft ? -1 : OutermostOutside(ver, true, text.left, true, int(th / 2));
    const int64_t right = options.dropRight ? -1 : OutermostOutside(ver, true, text.right, false, int(th / 2));
    const int64_t top = options.dropTop ? -1 : OutermostOutside(hor, false, text.top, true, int(tw / 2));
    const int64_t bottom = options.dropBottom ? -1 : OutermostOutside(hor, false, text.bottom, false, int(tw / 2));
    if (left >= 0) card.left = left;
    if (right >= 0) card.right = right;
    if (top >= 0) card.top = top;
    if (bottom >= 0) card.bottom = bottom;
    crop.ResizeRegion(left >= 0, top >= 0, right >= 0, bottom >= 0, true, horizontal, k, text, card);
    crop.ResizeRegionByCandidateLine(hor, ver, horizontal, options.ratio, text, card);
    crop.ResizeRegionByRatio(left >= 0, top >= 0, right >= 0, bottom >= 0, horizontal, options.ratio, text, card);

    out.text = text;
    out.card = card;
    out.sidesFound = (left >= 0) + (right >= 0) + (top >= 0) + (bottom >= 0);
    out.horizontal = horizontal;
    return out;
}

}  // namespace testsupport
