// Border route: the fallback rectangle search when no four-line candidate gave a card.  Sources
// in order, each only when the earlier gave nothing: the lines around the text rectangle, the
// mid-lines of card-spaced line pairs (and rectangles closed by three lines), the outermost lines,
// and the outermost lines that separate a bright band from a dark one.  Rectangles are
// axis-parallel; the brightest (or, on a dark background, the darkest) plausible one is chosen.
//
// Here a line's mid-point is (x1 + x2) / 2 and (y1 + y2) / 2 truncated toward zero.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "crop/border/BorderJudge.h"
#include "detect/QXLineDetector.h"

using border::IntegralSum;
using cropgeom::RectH;
using cropgeom::RectW;

namespace {

int MidXT(const LIINE_INFO& l) { return static_cast<int>((l.ptStart.x + l.ptEnd.x) / 2); }
int MidYT(const LIINE_INFO& l) { return static_cast<int>((l.ptStart.y + l.ptEnd.y) / 2); }

// The rectangle whose sides rest on four lines: outermost end points of each.
tagRECT FromFourLines(const LIINE_INFO& left, const LIINE_INFO& top, const LIINE_INFO& right, const LIINE_INFO& bottom) {
    // Each side takes the outer end of its line, so a slanted side is enclosed whole: a left line
    // running from x = 100 to x = 108 puts the left edge at 100.
    return tagRECT{std::min(left.ptStart.x, left.ptEnd.x), std::min(top.ptStart.y, top.ptEnd.y),
                   std::max(right.ptStart.x, right.ptEnd.x), std::max(bottom.ptStart.y, bottom.ptEnd.y)};
}

// Mean grey of rows y0+1..y1 and columns x0+1..x1, clipped to the table; false for an empty block.
bool BlockMean(unsigned** I, int W, int H, int y0, int y1, int x0, int x1, double& mean) {
    // The low bounds are exclusive, so -1 is the smallest useful value and stands for a block
    // starting at row or column 0. A range given in reverse order counts as empty.
    y0 = std::max(y0, -1), x0 = std::max(x0, -1);
    y1 = std::min(y1, H - 1), x1 = std::min(x1, W - 1);
    if (y1 <= y0 || x1 <= x0) return false;
    mean = static_cast<double>(static_cast<float>(IntegralSum(I, y0, y1, x0, x1))) /
           (static_cast<double>(y1 - y0) * static_cast<double>(x1 - x0));
    return true;
}

// Mean grey of the lower 64 % of the image, the reference of the band and background tests.
float LowerMean(unsigned** I, int W, int H) {
    // Row int(0.36 * H) itself is left out, while the divisor is the full 0.64 * H * W, and 1 is
    // taken off the quotient. A uniform grey of 100 on 1000 rows sums 639 rows and gives 99.84 -
    // 1, about 98.8.
    if (W < 1 || H < 1) return 0.0f;
    const double sum = static_cast<float>(IntegralSum(I, static_cast<int>(0.36 * H), H - 1, -1, W - 1));
    return static_cast<float>(sum / 0.64 / H / W - 1);
}

}  // namespace

// The candidate around the text wins at once when it passes ProdCheckRcValidEx; otherwise the
// collected candidates are ranked by ProdGetBestRect. The helpers sort hor and ver in place, so
// the caller's lists come back reordered, and pointers or indexes into them must not be kept
// across this call.
bool CAutoCrop::ProdSelectRect(CRawImage& grey, CRawImage&, unsigned** I, Lines& hor, Lines& ver,
                               libIPLayout::CAutoLayout&, tagRECT textRect, bool horizontal, bool textValid,
                               tagRECT& rect) {
    Rects list;
    if (textValid) {
        // ProdSelectLineFirst takes the direction by reference; the copy keeps this method's own
        // value unchanged for the checks in acceptable.
        bool h = horizontal;
        ProdSelectLineFirst(textRect, hor, ver, list, h);
        if (list.size() == 1 && ProdCheckRcValidEx(list[0])) {
            rect = list[0];
            return true;
        }
    }
    // A text candidate that was let in by ProdCheckIsVehicleLicense but fails ProdCheckRcValidEx
    // is still in the list here. It then blocks the later sources and reaches ProdGetBestRect as
    // the single entry, which is accepted.
    if (list.empty()) ProdSelectByLines(hor, ver, list);
    // Looser than ProdSelectByLines, which lists a rectangle on ProdCheckRcValidEx alone: for the
    // last two sources either check is enough.
    const auto acceptable = [&](const tagRECT& r) { return ProdCheckRcValidEx(r) || ProdCheckRcValid(r, horizontal); };
    // A rectangle the last-resort steps could not form keeps the sentinel and is not listed.
    const tagRECT unformed{-1, -1, -1, -1};
    const auto formed = [&unformed](const tagRECT& r) {
        return r.left != unformed.left || r.top != unformed.top || r.right != unformed.right ||
               r.bottom != unformed.bottom;
    };
    if (list.empty()) {
        tagRECT r = unformed;
        ProdLastRect(hor, ver, r);
        if (formed(r) && acceptable(r)) list.push_back(r);
    }
    if (list.empty()) {
        tagRECT r = unformed;
        GetRectAfterDropLines(I, grey, hor, ver, r);
        if (formed(r) && acceptable(r)) list.push_back(r);
    }
    if (list.empty()) return false;
    // Several rectangles of which none has a usable value give no card.
    return ProdGetBestRect(rect, grey, list, I);
}

// Looks for one line per side of the text rectangle and adds at most one card to the list. A line
// scores its extent minus three times its distance from the text edge, so near lines beat longer
// far ones: 300 long at distance 10 scores 270, 400 long at distance 50 only 250. Text of 20
// pixels or less either way is refused.
bool CAutoCrop::ProdSelectLineFirst(tagRECT textRect, Lines& hor, Lines& ver, Rects& list, bool& horizontal) {
    const int64_t l = textRect.left, t = textRect.top, r = textRect.right, b = textRect.bottom;
    const int tw = RectW(textRect), th = RectH(textRect);
    if (!(l < r && t < b && th > 20 && tw > 20)) return false;

    const LIINE_INFO *left = nullptr, *right = nullptr, *top = nullptr, *bottom = nullptr;
    // A line is dropped only when both ends lie above the text or both below it, so one that runs
    // past the text at both ends still counts.
    const auto spansRows = [t, b](const LIINE_INFO& s) {
        return !(s.ptStart.y < t && s.ptEnd.y < t) && !(s.ptStart.y > b && s.ptEnd.y > b);
    };
    const auto spansColumns = [l, r](const LIINE_INFO& s) {
        return !(s.ptStart.x < l && s.ptEnd.x < l) && !(s.ptStart.x > r && s.ptEnd.x > r);
    };
    const auto pickVertical = [&](bool leftSide) {
        const LIINE_INFO* best = nullptr;
        int64_t bestScore = -10000;
        for (const LIINE_INFO& s : ver) {
            const int64_t extent = std::llabs(s.ptStart.y - s.ptEnd.y);
            const int64_t m = MidXT(s);
            // The line must cover at least half the text height and have its mid-point on the text
            // edge or outside it, never within the text.
            if (!spansRows(s) || extent < 0.5 * th || (leftSide ? m > l : m < r)) continue;
            const int64_t score = extent - 3 * std::llabs(m - (leftSide ? l : r));
            if (score > bestScore) bestScore = score, best = &s;
        }
        return best;
    };
    // Both pointers go into ver, which this method does not reorder, so they need no copy as the
    // top line does.
    left = pickVertical(true);
    right = pickVertical(false);

    std::sort(hor.begin(), hor.end(), sort_by_LyMax);
    {
        int64_t bestScore = -10000;
        for (const LIINE_INFO& s : hor) {
            const int64_t extent = std::llabs(s.ptStart.x - s.ptEnd.x);
            const int64_t m = MidYT(s);
            // Unlike the vertical sides, the top line may lie up to 10 pixels inside the text; the
            // bottom search allows the same.
            if (!spansColumns(s) || extent < 0.5 * tw || m > t + 10) continue;
            const int64_t score = extent - 3 * std::llabs(m - t);
            if (score > bestScore) bestScore = score, top = &s;
            // The first eligible line longer than the text is wide ends the search, even if an
            // earlier line keeps the better score. The result therefore depends on the sort order,
            // not on the scores alone.
            if (top && extent > tw) break;
        }
    }
    // The top line points into hor, which the next sort reorders: keep a copy.
    LIINE_INFO topLine;
    if (top) topLine = *top, top = &topLine;
    std::sort(hor.begin(), hor.end(), sort_by_Ly);
    {
        int64_t bestScore = -10000;
        for (const LIINE_INFO& s : hor) {
            const int64_t extent = std::llabs(s.ptStart.x - s.ptEnd.x);
            const int64_t m = MidYT(s);
            if (!spansColumns(s) || extent < 0.5 * tw || m < b - 10) continue;
            const int64_t score = extent - 3 * std::llabs(m - b);
            if (score > bestScore) bestScore = score, bottom = &s;
            if (bottom && extent > tw) break;
            // With all four sides at hand, the search stops as soon as they form a plausible card,
            // so that a later line with a higher score cannot replace a bottom that already fits.
            if (left && right && top && bottom) {
                tagRECT c = FromFourLines(*left, *top, *right, *bottom);
                if (ProdCheckRcValid(c, horizontal) &&
                    (ProdCheckRcValidEx(c) || ProdCheckIsVehicleLicense(textRect, hor, ver, c, horizontal)))
                    break;
            }
        }
    }
    // Three sides are normally required; with m_nDeviceAttr1 equal to 3, two are enough.
    const int n = (left ? 1 : 0) + (right ? 1 : 0) + (top ? 1 : 0) + (bottom ? 1 : 0);
    if (n < (m_nDeviceAttr1 == 3 ? 2 : 3)) return false;
    tagRECT c;
    if (n == 4) {
        c = FromFourLines(*left, *top, *right, *bottom);
    } else {
        tagRECT all;
        if (!BoxOfFoundLines(top, bottom, left, right, all)) return false;
        // A missing side is taken from the box around the found lines, widened where needed to
        // hold the text. With no right line, found lines reaching x = 900 and text ending at 940,
        // the right edge becomes 940.
        c.left = left ? std::min(left->ptStart.x, left->ptEnd.x) : std::min(all.left, l);
        c.top = top ? std::min(top->ptStart.y, top->ptEnd.y) : std::min(all.top, t);
        c.right = right ? std::max(right->ptStart.x, right->ptEnd.x) : std::max(all.right, r);
        c.bottom = bottom ? std::max(bottom->ptStart.y, bottom->ptEnd.y) : std::max(all.bottom, b);
    }
    // ProdCheckRcValid is a must; after it, either the stricter check or the count of lines within
    // the text lets the card in.
    if (!ProdCheckRcValid(c, horizontal)) return false;
    if (ProdCheckRcValidEx(c) || ProdCheckIsVehicleLicense(textRect, hor, ver, c, horizontal)) {
        list.push_back(c);
        return true;
    }
    return false;
}

// Accepts a rectangle whose longer side agrees with the text direction (a square passes both ways)
// and which has at least three lines of that direction with their mid-points strictly inside the
// text rectangle. Neither rect nor horizontal is changed, though both come by reference.
bool CAutoCrop::ProdCheckIsVehicleLicense(tagRECT textRect, Lines& hor, Lines& ver, tagRECT& rect, bool& horizontal) {
    const int w = RectW(rect), h = RectH(rect);
    if ((horizontal && w < h) || (!horizontal && h < w)) return false;
    int count = 0;
    for (const LIINE_INFO& l : horizontal ? hor : ver) {
        const int64_t mx = border::MidX(l), my = border::MidY(l);
        if (mx > textRect.left && mx < textRect.right && my > textRect.top && my < textRect.bottom) ++count;
    }
    return count > 2;
}

// Builds rectangles first from two horizontal and two vertical lines, then from three lines where
// the fourth side is missing. Each must pass ProdCheckRcValidEx to be listed. The sorting matters:
// pairs are formed in list order, and a pair whose second line comes before the first in position
// has a negative gap and is refused.
void CAutoCrop::ProdSelectByLines(Lines& hor, Lines& ver, Rects& list) {
    if (hor.empty() || ver.empty()) return;
    std::sort(hor.begin(), hor.end(), sort_by_Ly);
    std::sort(ver.begin(), ver.end(), sort_by_Lx);
    const float s = m_fProdScale;
    using Pair = std::pair<size_t, size_t>;
    const auto pairs = [s](const Lines& lines, int (*mid)(const LIINE_INFO&)) {
        std::vector<Pair> out;
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size(); ++j) {
                const float gap = static_cast<float>(mid(lines[j]) - mid(lines[i]));
                // The gaps are in pixels of the working image, hence the scale. At a scale of 0.5
                // a pair must be more than 364 and less than 480 apart, or more than 524; a gap of
                // 500 is refused.
                if ((gap > 728 * s && gap < 960 * s) || gap > 1048 * s) out.emplace_back(i, j);
            }
        return out;
    };
    // Pairs of the longest lines only where there are too many (border::kFourLineTrials): the
    // pairs of pairs grow with the fourth power of the lines.
    Lines pairedHor, pairedVer;
    border::PairedLines(hor, ver, pairedHor, pairedVer);
    const std::vector<Pair> verPairs = pairs(pairedVer, MidXT), horPairs = pairs(pairedHor, MidYT);
    for (const Pair& hp : horPairs) {
        const LIINE_INFO &top = pairedHor[hp.first], &bottom = pairedHor[hp.second];
        for (const Pair& vp : verPairs) {
            const LIINE_INFO &left = pairedVer[vp.first], &right = pairedVer[vp.second];
            const auto withinY = [&](const LIINE_INFO& v) { return MidYT(v) >= MidYT(top) && MidYT(v) <= MidYT(bottom); };
            const auto withinX = [&](const LIINE_INFO& h) { return MidXT(h) >= MidXT(left) && MidXT(h) <= MidXT(right); };
            // Each line's mid-point must fall between the two lines that cross it, which rejects
            // lines lying off to one side of the supposed card.
            if (!withinY(left) || !withinY(right) || !withinX(top) || !withinX(bottom)) continue;
            const tagRECT c{MidXT(left), MidYT(top), MidXT(right), MidYT(bottom)};
            if (ProdCheckRcValidEx(c)) list.push_back(c);
        }
    }
    // The three-line search is only a supplement: it still runs with ten rectangles found, but not
    // with eleven.
    if (list.size() > 10) return;
    CQXLineDetector geometry;
    const tagRECT whole{0, 0, m_nWidth - 1, m_nHeight - 1};
    for (const Pair& hp : horPairs) {
        LIINE_INFO top = pairedHor[hp.first], bottom = pairedHor[hp.second];
        for (LIINE_INFO m : ver) {
            // The closing line is expected to start at the first line of the pair and finish at
            // the second. The two distances may add up to 100, so 30 at one end and 60 at the
            // other passes, and its start must also be within 50 columns of an end of the top
            // line, so that it closes a side and does not cross the middle.
            const int d = geometry.qxgetDistancePoint2Line(top.ptStart, top.ptEnd, m.ptStart) +
                          geometry.qxgetDistancePoint2Line(bottom.ptStart, bottom.ptEnd, m.ptEnd);
            if (d > 100 || std::min(std::llabs(m.ptStart.x - top.ptStart.x), std::llabs(m.ptStart.x - top.ptEnd.x)) > 50)
                continue;
            Lines across{top, bottom}, along{m};
            tagRECT c;
            if (!ProdCalcAllLineRect(whole, across, along, c)) continue;
            // ProdCalcAllLineRect leaves out lines that reach outside the image, so its box may
            // miss one of the pair. Left and right come from that box, but top and bottom are set
            // from the pair itself.
            c.top = std::min(top.ptStart.y, top.ptEnd.y);
            c.bottom = std::max(bottom.ptStart.y, bottom.ptEnd.y);
            if (ProdCheckRcValidEx(c)) list.push_back(c);
        }
    }
    for (const Pair& vp : verPairs) {
        LIINE_INFO left = pairedVer[vp.first], right = pairedVer[vp.second];
        for (LIINE_INFO k : hor) {
            // The same search turned by a quarter: the closing horizontal line should start at the
            // left line and finish at the right one, within 50 rows of an end of the left line.
            const int d = geometry.qxgetDistancePoint2Line(left.ptStart, left.ptEnd, k.ptStart) +
                          geometry.qxgetDistancePoint2Line(right.ptStart, right.ptEnd, k.ptEnd);
            if (d > 100 ||
                std::min(std::llabs(k.ptStart.y - left.ptStart.y), std::llabs(k.ptStart.y - left.ptEnd.y)) > 50)
                continue;
            Lines across{k}, along{left, right};
            tagRECT c;
            if (!ProdCalcAllLineRect(whole, across, along, c)) continue;
            c.left = std::min(left.ptStart.x, left.ptEnd.x);
            c.right = std::max(right.ptStart.x, right.ptEnd.x);
            if (ProdCheckRcValidEx(c)) list.push_back(c);
        }
    }
}

// Takes the outermost line on each side. When nothing can be formed, rect is left untouched;
// ProdSelectRect relies on this to recognise its sentinel.
void CAutoCrop::ProdLastRect(Lines& hor, Lines& ver, tagRECT& rect) {
    const LIINE_INFO *top = nullptr, *bottom = nullptr, *left = nullptr, *right = nullptr;
    for (const LIINE_INFO& l : hor) {
        const int m = MidYT(l);
        // A line on the last row cannot be the top, nor one on row 0 the bottom. With equal
        // mid-points the earlier line stays.
        if (m < m_nHeight - 1 && (!top || m < MidYT(*top))) top = &l;
        if (m > 0 && (!bottom || m > MidYT(*bottom))) bottom = &l;
    }
    for (const LIINE_INFO& l : ver) {
        const int m = MidXT(l);
        if (m < m_nWidth - 1 && (!left || m < MidXT(*left))) left = &l;
        if (m > 0 && (!right || m > MidXT(*right))) right = &l;
    }
    // A lone horizontal line is both top and bottom, and would give a rectangle no higher than its
    // own slant. Such cases go to the box around all the found lines instead.
    if (top && bottom && left && right && left != right && top != bottom) {
        rect = FromFourLines(*left, *top, *right, *bottom);
        return;
    }
    tagRECT c;
    if (BoxOfFoundLines(top, bottom, left, right, c)) rect = c;
}

// Null stands for a side not found and is skipped. The same line may be passed for two sides
// without harm, since only the common extent of the end points is taken.
bool CAutoCrop::BoxOfFoundLines(const LIINE_INFO* top, const LIINE_INFO* bottom, const LIINE_INFO* left,
                                 const LIINE_INFO* right, tagRECT& out) {
    Lines across, along;
    if (top) across.push_back(*top);
    if (bottom) across.push_back(*bottom);
    if (left) along.push_back(*left);
    if (right) along.push_back(*right);
    return ProdCalcAllLineRect(tagRECT{0, 0, m_nWidth - 1, m_nHeight - 1}, across, along, out);
}

bool CAutoCrop::ProdCalcAllLineRect(tagRECT bounds, Lines& a, Lines& b, tagRECT& out) {
    const auto inside = [&bounds](const tagPOINT& p) {
        return p.x >= bounds.left && p.x <= bounds.right && p.y >= bounds.top && p.y <= bounds.bottom;
    };
    // The box starts inside out, at the far corner for the minima and at 0 for the maxima, so that
    // the first end point sets it.
    int left = m_nWidth - 1, top = m_nHeight - 1, right = 0, bottom = 0;
    bool any = false;
    for (const Lines* list : {&a, &b})
        for (const LIINE_INFO& l : *list) {
            // A line with even one end outside the bounds is dropped whole, not clipped.
            if (!inside(l.ptStart) || !inside(l.ptEnd)) continue;
            any = true;
            for (const tagPOINT& p : {l.ptStart, l.ptEnd}) {
                left = std::min(left, int(p.x)), right = std::max(right, int(p.x));
                top = std::min(top, int(p.y)), bottom = std::max(bottom, int(p.y));
            }
        }
    if (!any) return false;
    // Can fail only when the given bounds reach beyond the image; out is written only on success.
    if (left < 0 || top < 0 || right > m_nWidth || bottom > m_nHeight) return false;
    out = tagRECT{left, top, right, bottom};
    return true;
}

bool CAutoCrop::GetRectAfterDropLines(unsigned** I, CRawImage&, Lines& hor, Lines& ver, tagRECT& rect) {
    const int W = m_nWidth, H = m_nHeight;
    const float d = LowerMean(I, W, H);
    const float D = 1.2f * d;
    // For a positive d, a line is refused only when both sides are at or below d or both at or
    // above D. With d = 100 and D = 120, means of 130 and 90 pass, 80 and 90 fail, and so do 125
    // and 130.
    const auto separates = [d, D](double a, double b) { return (a > d && b < D) || (a < D && b > d); };
    Lines keptHor, keptVer;
    for (const LIINE_INFO& l : hor) {
        // The bands of up to 30 rows lie above the higher end and below the lower one, so the rows
        // a slanted line crosses between its ends count for neither side. A line on the image's
        // first or last row has an empty band and is dropped.
        const int ys = int(std::min(l.ptStart.y, l.ptEnd.y)), yb = int(std::max(l.ptStart.y, l.ptEnd.y));
        const int x0 = int(l.ptStart.x), x1 = int(l.ptEnd.x);
        double above, below;
        if (BlockMean(I, W, H, std::max(ys - 30, 0), ys, x0, x1, above) &&
            BlockMean(I, W, H, yb, std::min(yb + 30, H - 1), x0, x1, below) && separates(above, below))
            keptHor.push_back(l);
    }
    for (const LIINE_INFO& l : ver) {
        // The same test with the bands to the left and right of the line, over the rows from its
        // start to its end.
        const int xs = int(std::min(l.ptStart.x, l.ptEnd.x)), xb = int(std::max(l.ptStart.x, l.ptEnd.x));
        const int y0 = int(l.ptStart.y), y1 = int(l.ptEnd.y);
        double leftMean, rightMean;
        if (BlockMean(I, W, H, y0, y1, std::max(xs - 30, 0), xs, leftMean) &&
            BlockMean(I, W, H, y0, y1, xb, std::min(xb + 30, W - 1), rightMean) && separates(leftMean, rightMean))
            keptVer.push_back(l);
    }
    // True is returned even if ProdLastRect formed nothing, so a caller must look at rect and not
    // at the result.
    ProdLastRect(keptHor, keptVer, rect);
    return true;
}

bool CAutoCrop::ProdGetBestRect(tagRECT& rect, CRawImage&, Rects& list, unsigned** I) {
    if (list.empty()) return false;
    // A single candidate is the answer even if the scoring below finds no usable value for it.
    if (list.size() == 1) rect = list[0];
    const int W = m_nWidth, H = m_nHeight;
    const int r0 = static_cast<int>(0.1 * H), r1 = static_cast<int>(0.36 * H);
    // Mean grey, less 2, of a strip over the rows from 10 % to 36 % of the height. A uniform grey
    // of 100 gives about 98 and so counts as dark below.
    const auto strip = [&](double c0, double c1) {
        return static_cast<double>(static_cast<float>(IntegralSum(I, r0, r1, int(c0 * W), int(c1 * W)))) / 0.26 / H /
                   W / 0.1 -
               2;
    };
    const double A = strip(0.1, 0.2), B = strip(0.8, 0.9);
    const bool darkStrips = A < 100 || B < 100;
    const float t = LowerMean(I, W, H);
    std::vector<float> brightness(list.size()), area(list.size());
    size_t dark = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const tagRECT& r = list[i];
        const int w = RectW(r), h = RectH(r);
        // A rectangle without area keeps a mean of 0 instead of dividing by zero.
        double G = 0;
        if (w > 0 && h > 0)
            G = static_cast<double>(static_cast<float>(IntegralSum(I, int(r.top), std::min(int(r.bottom), H - 1),
                                                                   int(r.left), std::min(int(r.right), W - 1)))) /
                (double(w) * h);
        if (G < t) ++dark;
        // Brightness weighs up to 80 and the share of the image covered up to 20. A mean of 204
        // over half the image gives 64 and 10: 74 on a bright background, 54 on a dark one.
        brightness[i] = static_cast<float>(G * 80 / 255);
        area[i] = static_cast<float>(double(std::max(w, h)) * std::min(w, h) * 20 / W / H);
    }
    // Takes one dark strip and more than half of the candidates darker than the reference: of
    // four, three must be dark, as 4 < 2 * 2 fails.
    const bool darkBackground = darkStrips && list.size() < 2 * dark;
    int chosen = -1;
    float best = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // On a dark background the smallest value wins, so a large area is subtracted there to
        // remain an advantage; negative values are allowed in that case.
        const float v = darkBackground ? brightness[i] - area[i] : brightness[i] + area[i];
        if (v == 0) continue;
        // The comparisons are strict, so the earlier of two equal candidates stays, and chosen < 0
        // lets the first usable one in whatever its value.
        if (darkBackground ? (v < 100 && (chosen < 0 || v < best)) : (v > 0 && (chosen < 0 || v > best)))
            chosen = static_cast<int>(i), best = v;
    }
    if (chosen < 0) return list.size() == 1;
    rect = list[static_cast<size_t>(chosen)];
    return true;
}

// Edges count as inside. Testing the two ends is enough, because a straight segment between two
// points of a rectangle cannot leave it.
bool CAutoCrop::ProdLineInRect(LIINE_INFO line, tagRECT r) {
    const auto in = [&r](const tagPOINT& p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; };
    return in(line.ptStart) && in(line.ptEnd);
}

int CAutoCrop::qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p) {
    return CQXLineDetector().qxgetDistancePoint2Line(a, b, p);
}
