// ID-card back region.  A card back carries no number line; its fixed print places it instead:
//   FindCardBackRegion    a pair of equal short label lines one under the other at the same edge,
//                         or a widely spaced five-character title line
//   CardBackResizeRegion  the card rectangle and direction from the label pair (card height
//                         5.4 times the pair's extent) or from the title (card width 85/52 of it)
//   AccurateCropBackCard  the back rectangle's sides snapped to border lines within an eighth of
//                         its size; appends the result (no size test, no completion)
//   CalGradientImage      the inverted grey of a rectangle on a white image
//
// m_vecTextLine is ordered by top for horizontal text and by left otherwise.  Limits here: a left
// or top not positive becomes 0, a right at or beyond m_nWidth becomes m_nWidth - 1, a bottom at
// or beyond m_nHeight becomes m_nHeight - 1.  Integer divisions truncate, products first.
#include <algorithm>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"

using cropgeom::RectH;
using cropgeom::RectW;
using libIPLayout::TextLineInfo;

namespace {

int Blocks(const TextLineInfo& l) { return static_cast<int>(l.vecCharRect.size()); }
int64_t CX(const tagRECT& r) { return (r.left + r.right) / 2; }
int64_t CY(const tagRECT& r) { return (r.top + r.bottom) / 2; }

}  // namespace

int64_t CAutoCrop::BackLimitLow(int64_t v) const { return v <= 0 ? 0 : v; }

// back is set to the text region at once, because the label-pair overload of CardBackResizeRegion
// reads it as its starting area and overwrites it. direct must come in as 0: with no pair found, a
// nonzero value ends the search before the title is tried.
bool CAutoCrop::FindCardBackRegion(CRawImage& image, tagRECT text, bool horizontal, tagRECT& back, int& direct) {
    back = text;
    if (m_vecTextLine.empty()) return false;
    std::vector<const TextLineInfo*> labels, titles;
    for (const TextLineInfo& l : m_vecTextLine) {
        const tagRECT& r = l.rcLine;
        // Lines within about ten pixels of the image border count neither as label nor as title.
        if (!(r.left >= 11 && r.top >= 11 && r.right < image.m_nWidth - 10 && r.bottom < m_nHeight - 10)) continue;
        if (Blocks(l) == 3 || Blocks(l) == 4) labels.push_back(&l);
        if (Blocks(l) == 5 || Blocks(l) == 6) titles.push_back(&l);
    }
    // Tells a pair that was found but left undetermined from no pair at all; both have direct 0.
    bool called = false;
    if (labels.size() >= 2) {
        // Only the pointers are sorted. m_vecTextLine keeps its order by top or left, on which the
        // early breaks further down and in the title overload depend.
        std::sort(labels.begin(), labels.end(), [horizontal](const TextLineInfo* a, const TextLineInfo* b) {
            return horizontal ? a->rcLine.left < b->rcLine.left : a->rcLine.top < b->rcLine.top;
        });
        for (size_t i = 0; i < labels.size() && !called; ++i) {
            const tagRECT& k = labels[i]->rcLine;
            for (size_t j = i + 1; j < labels.size(); ++j) {
                const tagRECT& l = labels[j]->rcLine;
                // The sort makes this a break: once one label starts more than 9 pixels further
                // along, all later ones do too.
                if (horizontal ? l.left - k.left > 9 : l.top - k.top > 9) break;
                if (std::abs(RectH(k) - RectH(l)) > 9 || std::abs(RectW(k) - RectW(l)) > 9) continue;
                const int minW = std::min(RectW(k), RectW(l)), minH = std::min(RectH(k), RectH(l));
                // For horizontal labels 60 wide and 20 high with tops 100 and 150, the offset 50
                // is below 60 and the centres are 50 apart, more than 40, so they pair.
                const bool pair = horizontal
                                      ? std::llabs(k.top - l.top) < minW && std::llabs(CY(k) - CY(l)) > 2 * minH
                                      : std::llabs(k.left - l.right) < minH && std::llabs(CX(k) - CX(l)) > 2 * minW;
                if (!pair) continue;
                // The resize measures from the start of its first argument to the end of its
                // second, so the upper or left label must go first.
                const bool kFirst = horizontal ? k.top < l.top : k.left < l.left;
                CardBackResizeRegion(kFirst ? k : l, kFirst ? l : k, horizontal, direct, back);
                called = true;
                break;
            }
        }
        // A pair without a direction falls through to the titles if there are any. The widened
        // rectangle it left in back does no harm there, as the title overload sets all four sides
        // itself.
        if (called && (titles.empty() || direct != 0)) return direct != 0;
    }
    if (!called && (titles.empty() || direct != 0)) return false;

    // Title: a five-block line whose gaps each lie within [S/10, S/5] of its block sizes' sum.
    const TextLineInfo* title = nullptr;
    for (const TextLineInfo* t : titles) {
        // Six-block lines get into titles and so keep the search going, but cannot become the
        // title.
        if (Blocks(*t) != 5) continue;
        std::vector<tagRECT> b = t->vecCharRect;
        std::sort(b.begin(), b.end(), horizontal ? sort_x : sort_y);
        // The sum runs over block sizes across the reading direction. Five blocks 40 high give
        // 200, so each gap must be 20 to 40, half to one block height.
        int64_t sum = 0;
        for (const tagRECT& r : b) sum += horizontal ? RectH(r) : RectW(r);
        bool even = true;
        for (size_t i = 1; i < b.size(); ++i) {
            const int64_t gap = horizontal ? b[i].left - b[i - 1].right : b[i].top - b[i - 1].bottom;
            if (gap < sum / 10 || gap > sum / 5) even = false;
        }
        // Among several evenly spaced lines the one with the greatest RectH wins; on a tie the
        // earlier one stays.
        if (even && (!title || RectH(t->rcLine) > RectH(title->rcLine))) title = t;
    }
    if (title) {
        const tagRECT& T = title->rcLine;
        const int th = RectH(T), tw = RectW(T);
        bool rejected = false;
        // A title must not have a wider or taller line close by. With top 200, bottom 240 and th
        // 40, lines whose tops lie from 80 to 360 and whose centres fall within the title's span
        // are compared; the title itself passes, since the test is strict.
        for (const TextLineInfo& l : m_vecTextLine) {
            const tagRECT& r = l.rcLine;
            if (horizontal) {
                if (CX(r) < T.left || CX(r) > T.right || r.top < T.top - 3 * th) continue;
                if (r.top > T.bottom + 3 * th) break;
            } else {
                if (CY(r) < T.top || CY(r) > T.bottom || r.left < T.left - 3 * tw) continue;
                if (r.left > T.right + 3 * tw) break;
            }
            if (RectW(r) > tw || RectH(r) > th) {
                rejected = true;
                break;
            }
        }
        if (!rejected) {
            CardBackResizeRegion(T, horizontal, direct, back);
            called = true;
        }
    }
    // The title overload always sets a direction, so false here means that no title was accepted
    // after an undetermined pair. back then holds the widened text region, not a card.
    return called && direct != 0;
}

// rect is both input, the text region, and output. g is the card's height and x its width: a
// horizontal pair 100 high gives g = 540 and x = 850, a vertical pair 100 wide gives x = 540 and g
// = 850.
void CAutoCrop::CardBackResizeRegion(tagRECT F, tagRECT S, bool horizontal, int& direct, tagRECT& rect) {
    const tagRECT O = rect;
    int64_t g, x;
    if (horizontal) {
        g = (S.bottom - F.top) * 54 / 10;
        x = 85 * g / 54;
    } else {
        x = (S.right - F.left) * 54 / 10;
        g = 85 * x / 54;
    }
    // Lines well larger than the labels tell on which side of them the card's body lies.
    int count = 0;
    int32_t sumX = 0, sumY = 0;
    for (const TextLineInfo& l : m_vecTextLine) {
        // Both sizes must exceed twice the label's: beside a label of 60 by 20, a line has to be
        // over 120 wide and over 40 high.
        if (Blocks(l) >= 4 && RectH(l.rcLine) > 2 * RectH(F) && RectW(l.rcLine) > 2 * RectW(F)) {
            sumX += static_cast<int32_t>(CX(l.rcLine));
            sumY += static_cast<int32_t>(CY(l.rcLine));
            ++count;
        }
    }
    int dir = 0;
    // With at least one larger line the direction is always decided; only the position tests below
    // can leave dir at 0.
    if (count > 0) {
        const int64_t mx = sumX / count, my = sumY / count;
        dir = horizontal ? (F.top > my ? 1 : 3) : (F.right >= mx ? 4 : 2);
    } else if (horizontal) {
        // Without larger lines the labels' place in the text region decides. With g = 540 and
        // O.top = 0, labels left of the middle need a mean bottom above 360 for 1, and labels
        // right of it a mean top below 180 for 3.
        const int64_t c = (O.left + O.right) / 2;
        if (F.right < c && O.top + 2 * g / 3 < (F.bottom + S.bottom) / 2)
            dir = 1;
        else if (F.left > c && (F.top + S.top) / 2 < O.top + g / 3)
            dir = 3;
    } else {
        const int64_t c = (O.top + O.bottom) / 2;
        if (F.bottom < c && (F.left + S.left) / 2 < O.left + x / 3)
            dir = 2;
        else if (F.top > c && O.left + 2 * x / 3 < (F.right + S.right) / 2)
            dir = 4;
    }
    // If dir stays 0, the candidate remains the text region itself, passes the distance test and
    // leaves direct as it was.
    tagRECT cand = O;
    switch (dir) {
        case 1:
            // The two sides next to the labels are limited first and the opposite ones measured
            // from them, so clipping an anchor shifts the card instead of shrinking it. For
            // S.bottom 500, F.left 200, g 540 and x 850, an ample image gives bottom 550, left 0,
            // top 10 and right 850.
            cand.bottom = BackLimitBottom(S.bottom + 5 * g / 54);
            cand.left = BackLimitLow(F.left - 20 * x / 85);
            cand.top = BackLimitLow(cand.bottom - g);
            cand.right = BackLimitRight(cand.left + x);
            break;
        case 3:
            cand.top = BackLimitLow(F.top - 5 * g / 54);
            cand.right = BackLimitRight(F.right + 20 * x / 85);
            cand.bottom = BackLimitBottom(cand.top + g);
            cand.left = BackLimitLow(cand.right - x);
            break;
        case 4:
            cand.bottom = BackLimitBottom(S.bottom + 20 * g / 85);
            cand.right = BackLimitRight(S.right + 5 * x / 54);
            cand.top = BackLimitLow(cand.bottom - g);
            cand.left = BackLimitLow(cand.right - x);
            break;
        case 2:
            cand.top = BackLimitLow(F.top - 20 * g / 85);
            cand.left = BackLimitLow(F.left - 5 * x / 54);
            cand.bottom = BackLimitBottom(cand.top + g);
            cand.right = BackLimitRight(cand.left + x);
            break;
        default: break;
    }
    // Only the sides along the reading direction are compared: at x = 850 left and right may each
    // move by up to 425, while top and bottom go unchecked.
    const bool near = horizontal
                          ? std::llabs(cand.left - O.left) <= x / 2 && std::llabs(cand.right - O.right) <= x / 2
                          : std::llabs(cand.top - O.top) <= g / 2 && std::llabs(cand.bottom - O.bottom) <= g / 2;
    if (near) {
        rect = cand;
        if (dir != 0) direct = dir;
        return;
    }
    // Too far from the text: the text region widened by a tenth of the card, undetermined.
    direct = 0;
    // For a card of 850 by 540 this adds 85 at left and right and 54 above and below, before
    // limiting.
    const double dx = static_cast<double>(x) / 10, dy = static_cast<double>(g) / 10;
    rect.left = BackLimitLow(static_cast<int64_t>(static_cast<double>(O.left) - dx));
    rect.right = BackLimitRight(static_cast<int64_t>(static_cast<double>(O.right) + dx));
    rect.top = BackLimitLow(static_cast<int64_t>(static_cast<double>(O.top) - dy));
    rect.bottom = BackLimitBottom(static_cast<int64_t>(static_cast<double>(O.bottom) + dy));
}

// Unlike the label version this does not read rect, and it always leaves a nonzero direct: 1 or 3
// for horizontal text, 2 or 4 otherwise.
void CAutoCrop::CardBackResizeRegion(tagRECT T, bool horizontal, int& direct, tagRECT& rect) {
    const int tw = RectW(T), th = RectH(T);
    const int64_t cx = CX(T), cy = CY(T);
    int count = 0;
    int32_t sumX = 0, sumY = 0;
    for (const TextLineInfo& l : m_vecTextLine) {
        const tagRECT& r = l.rcLine;
        // The block range keeps the five-block title itself out of the sums.
        if (Blocks(l) < 6 || Blocks(l) > 9) continue;
        const bool close = horizontal ? std::llabs(CY(r) - cy) <= 2 * th : std::llabs(CX(r) - cx) <= 2 * tw;
        if (close && RectH(r) > th / 2 && RectW(r) > tw / 2) {
            sumX += static_cast<int32_t>(CX(r));
            sumY += static_cast<int32_t>(CY(r));
            ++count;
        }
    }
    if (horizontal) {
        // A title 520 wide gives a card of c = 850 by d = 540. Direction 3 stands when neither a
        // companion line nor a print line above the title is found.
        const int64_t c = 85 * static_cast<int64_t>(tw) / 52, d = 54 * c / 85;
        int dir = 3;
        if (count > 0) {
            dir = sumY / count < cy ? 1 : 3;
        } else {
            // A smaller print line just above the title says the title sits at the card's top.
            for (const TextLineInfo& l : m_vecTextLine) {
                const tagRECT& r = l.rcLine;
                // The scan ends at the latest with the title, whose own bottom lies below its top.
                if (r.bottom > T.top) break;
                if (CX(r) >= T.left && CX(r) <= T.right && r.bottom >= T.top - th && Blocks(l) >= 4 && RectH(r) < th) {
                    dir = 1;
                    break;
                }
            }
        }
        if (dir == 1) {
            // With c = 850 the card starts 250 left of the title, which leaves 80 to the right of
            // its 520; the top lies 150 above. Direction 3 mirrors these margins.
            rect.left = BackLimitLow(T.left - 25 * c / 85);
            rect.top = BackLimitLow(T.top - 15 * d / 54);
            rect.right = BackLimitRight(rect.left + c);
            rect.bottom = BackLimitBottom(rect.top + d);
        } else {
            rect.right = BackLimitRight(T.right + 25 * c / 85);
            rect.bottom = BackLimitBottom(T.bottom + 15 * d / 54);
            rect.left = BackLimitLow(rect.right - c);
            rect.top = BackLimitLow(rect.bottom - d);
        }
        direct = dir;
        return;
    }
    const int64_t v = 85 * static_cast<int64_t>(th) / 52, w = 54 * v / 85;
    int dir = 2;
    if (count > 0) {
        // Companion lines lying to the right of the title on average mean 2, otherwise 4.
        dir = cx < sumX / count ? 2 : 4;
    } else {
        for (const TextLineInfo& l : m_vecTextLine) {
            const tagRECT& r = l.rcLine;
            if (r.right > T.left) break;
            if (CY(r) >= T.top && CY(r) <= T.bottom && r.right >= T.left - tw && Blocks(l) >= 4 && RectW(r) < tw) {
                dir = 4;
                break;
            }
        }
    }
    if (dir == 2) {
        // This anchors at the title's lower end, with 80 below it for v = 850, so that 250 remain
        // above; direction 4 is the mirror image.
        rect.right = BackLimitRight(T.right + 15 * w / 54);
        rect.bottom = BackLimitBottom(T.bottom + 8 * v / 85);
        rect.left = BackLimitLow(rect.right - w);
        rect.top = BackLimitLow(rect.bottom - v);
    } else {
        rect.left = BackLimitLow(T.left - 15 * w / 54);
        rect.top = BackLimitLow(T.top - 8 * v / 85);
        rect.right = BackLimitRight(rect.left + w);
        rect.bottom = BackLimitBottom(rect.top + v);
    }
    direct = dir;
}

// The return value is always 0; the outcome is the entry that AppendResult adds, with direct
// passed on unchanged.
int CAutoCrop::AccurateCropBackCard(CRawImage& /*image*/, tagRECT back, Lines& hor, Lines& ver, int direct,
                                    int topBottomMode, int leftRightMode) {
    SideLines found;
    ChooseSideLines(back, hor, ver, topBottomMode, leftRightMode, 8, found);
    AppendResult(found.rect, direct, m_fAngle);
    return 0;
}

// Returns what Init answered. An empty source also returns early, before any pixel is written
// here.
int CAutoCrop::CalGradientImage(CRawImage& source, CRawImage& destination, tagRECT rect) {
    const int ok = destination.Init(source.m_nWidth, source.m_nHeight, 8, 300);
    if (!ok || source.IsEmpty()) return ok;
    for (int y = 0; y < destination.m_nHeight; ++y) {
        unsigned char* out = destination.m_ppRows[y];
        const unsigned char* in = source.m_ppRows[y];
        for (int x = 0; x < destination.m_nWidth; ++x) {
            // The rectangle includes its right and bottom edges and may reach beyond the image,
            // since it is only compared against. Inside, a grey of 200 becomes 55.
            const bool inside = y >= rect.top && y <= rect.bottom && x >= rect.left && x <= rect.right;
            // The source is read as 8-bit: a byte within its row (1-bit rows are narrower).
            out[x] = inside && x < source.m_nRowBytes ? static_cast<unsigned char>(255 - in[x]) : 255;
        }
    }
    return ok;
}
