// The passport road's side lines: ranking each side's candidates and removing those that cannot
// be the page's border.
//
// Sides: 1 left, 2 right, 3 top, 4 bottom.  A line's score is its nExtra1 (LineScore) and the
// deviation from the side's direction, in degrees, its nExtra2 (LineDeviation).  A line's mid
// point halves the 64-bit sums of its end points by an arithmetic shift.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"

namespace {

enum Side { kLeft = 1, kRight = 2, kTop = 3, kBottom = 4 };

// Keeps the low 32 bits, so coordinate arithmetic done in 64 bits continues in 32-bit values.
int32_t Lo(int64_t v) { return static_cast<int32_t>(v); }
// Goes through uint32_t so that a score too large for 32 bits wraps modulo 2^32 instead of
// saturating.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int64_t MidX(const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) >> 1; }
int64_t MidY(const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) >> 1; }
int64_t MinX(const LIINE_INFO& l) { return std::min(l.ptStart.x, l.ptEnd.x); }
int64_t MaxX(const LIINE_INFO& l) { return std::max(l.ptStart.x, l.ptEnd.x); }
int64_t MinY(const LIINE_INFO& l) { return std::min(l.ptStart.y, l.ptEnd.y); }
int64_t MaxY(const LIINE_INFO& l) { return std::max(l.ptStart.y, l.ptEnd.y); }

bool IsVerticalSide(int side) { return side == kLeft || side == kRight; }

// Degrees between the line and the side's direction.
int Deviation(int angle, int side) {
    // Angles from 0 to 360 give 0 to 90 whichever way the line was drawn: for a left or right
    // side, 85, 95, 265 and 275 all give 5. Values outside that range are not normalised and can
    // come out negative.
    if (IsVerticalSide(side)) {
        if (angle < 91) return 90 - angle;
        if (angle <= 180) return angle - 90;
        if (angle <= 270) return 270 - angle;
        return angle - 270;
    }
    if (angle < 91) return angle;
    if (angle <= 180) return 180 - angle;
    if (angle <= 270) return angle - 180;
    return 360 - angle;
}

int64_t Edge(const tagRECT& r, int side) {
    switch (side) {
    case kLeft: return r.left;
    case kRight: return r.right;
    case kTop: return r.top;
    case kBottom: return r.bottom;
    default: return 0;
    }
}

// Whether the line's mid point lies on the inner rectangle's side of its edge.
bool InsideInner(const LIINE_INFO& line, const tagRECT& inner, int side) {
    // The comparisons are inclusive, so a mid point exactly on the inner edge already counts as
    // inside.
    switch (side) {
    case kLeft: return MidX(line) >= inner.left;
    case kRight: return MidX(line) <= inner.right;
    case kTop: return MidY(line) >= inner.top;
    case kBottom: return MidY(line) <= inner.bottom;
    default: return false;
    }
}

// The sort is stable, so lines that compare equal keep their incoming order.
void SortByScore(CConfirmRURuzuCorners::Lines& lines) {
    std::stable_sort(lines.begin(), lines.end(), CConfirmRURuzuCorners::reSort_line_score);
}

// A coordinate scaled by 0.95 in single precision, truncated.
int32_t Scaled95(int64_t v) { return static_cast<int32_t>(0.95f * static_cast<float>(v)); }

}  // namespace

// Scores and sorts the candidates without dropping any. An empty candidate list returns false and
// leaves selected untouched; otherwise selected is cleared before candidates is read, so the two
// must be different vectors.
bool CConfirmRURuzuCorners::SelectEdgeLinePassport(Lines& selected, const tagRECT& page, const tagRECT& inner,
                                                   const Lines& candidates, int side) {
    if (candidates.empty()) return false;
    selected.clear();
    const int32_t reach = std::abs(Lo(Edge(page, side)) - Lo(Edge(inner, side)));
    for (const LIINE_INFO& candidate : candidates) {
        LIINE_INFO line = candidate;
        const int64_t mid = IsVerticalSide(side) ? MidX(line) : MidY(line);
        const int32_t offset = std::abs(Lo(Edge(page, side) - mid));
        // Length weighs 48 and closeness to the page edge 52. With the page's left at 10 and the
        // inner left at 110, reach is 100; a line of length 500 with its middle at x 30 has offset
        // 20 and scores 24000 + 4160 = 28160. Once offset exceeds reach, the second term turns
        // negative.
        int32_t score = Wrap(48 * static_cast<int64_t>(line.nLength) + 52 * (static_cast<int64_t>(reach) - offset));
        if (InsideInner(line, inner, side)) score /= 2;
        LineScore(line) = score;
        LineDeviation(line) = Deviation(line.nAngle, side);
        selected.push_back(line);
    }
    SortByScore(selected);
    return true;
}

bool CConfirmRURuzuCorners::IsHaveTextLine(std::vector<libIPLayout::TextLineInfo> text, int a, int b, int kind, int W,
                                           int H) {
    // The band's ends may come in either order.
    const int lo = std::min(a, b), hi = std::max(a, b);
    int64_t sum = 0;
    for (const libIPLayout::TextLineInfo& line : text) {
        const tagRECT& r = line.rcLine;
        const int64_t w = r.right - r.left, h = r.bottom - r.top;
        if (kind == 0 || kind == 2) {
            // Kinds 0 and 2 take the band as a y range, kinds 1 and 3 as an x range; a text line
            // that merely touches the band counts.
            if (r.bottom < lo || r.top > hi) continue;
            sum += Lo(w);
            // The sum runs over the band's text lines so far, but the height test looks only at
            // the current one. A low line therefore adds its width yet cannot trigger the result
            // itself, which makes the order of text matter.
            if (sum > 5 * static_cast<int64_t>(W) && static_cast<double>(h) > 0.7 * H) return true;
        } else if (kind == 1 || kind == 3) {
            if (r.right < lo || r.left > hi) continue;
            sum += Lo(h);
            if (sum > 7 * static_cast<int64_t>(H) && static_cast<double>(w) > 0.7 * W) return true;
        } else {
            return false;
        }
    }
    return false;
}

// Filters lines in place. Empty lines, empty mrz or a failed GetMRZRect return false with lines
// unchanged; later a false means that no line survived.
bool CConfirmRURuzuCorners::FilterPassportEdgeLine(Lines& lines, const MrzLines& mrz,
                                                   std::vector<libIPLayout::TextLineInfo> text, int dir, int side,
                                                   tagRECT* page, tagRECT* /*unused*/) {
    if (lines.empty() || mrz.empty()) return false;
    // Without a page M stays 0, which switches off the length tests against the page width below.
    const int32_t M = page ? Lo(page->right - page->left) : 0;
    tagRECT Z;
    if (!GetMRZRect(Z, mrz)) return false;

    const auto along = [&](const tagRECT& r) {
        return dir == 0 || dir == 2 ? Lo(r.right - r.left) : Lo(r.bottom - r.top);
    };
    int32_t zoneLength = 0;
    if (dir >= 0 && dir <= 3) {
        std::stable_sort(text.begin(), text.end(), dir == 0 || dir == 2 ? Sort_line_top : Sort_line_left);
        // Averages the first rectangles of the first two MRZ lines, measured along the text. They
        // are indexed unchecked, so those lines must not be empty. For a dir outside 0 to 3 the
        // length stays 0.
        zoneLength = mrz.size() >= 2 ? (along(mrz[0][0]) + along(mrz[1][0])) >> 1 : along(mrz[0][0]);
    }
    int maxH = 0, maxW = 0, W = 0, H = 0;
    CalMRZElem(mrz, maxH, maxW, W, H);

    Lines taken;
    // The swap empties lines, so survivors can be appended to it while the loop walks the old
    // content.
    taken.swap(lines);
    for (LIINE_INFO& line : taken) {
        // Drops lines shorter than a tenth of the zone: for a zone length of 600, 59 goes and 60
        // stays.
        if (10 * static_cast<int64_t>(line.nLength) < zoneLength) continue;
        int32_t pos = 0;
        switch (side) {
        // Scaling moves a left or top line outward and so eases the gap tests: x 210 becomes 199,
        // and with Z.left at 220 the gap counts as 21 instead of 10.
        case kLeft: pos = Scaled95(MinX(line)); break;
        case kRight: pos = static_cast<int32_t>(static_cast<float>(MaxX(line))); break;
        case kTop: pos = Scaled95(MinY(line)); break;
        case kBottom: pos = static_cast<int32_t>(static_cast<float>(MaxY(line))); break;
        default: break;
        }
        // Gaps between the line and the MRZ rectangle, positive outside it and negative once the
        // line passes that edge.
        const int64_t leftOf = Z.left - static_cast<int64_t>(pos), rightOf = pos - Z.right;
        const int64_t above = Z.top - static_cast<int64_t>(pos), below = pos - Z.bottom;
        bool keep = true;
        bool quarter = false;
        // Text just beyond the line: the line lies inside the page or on the facing page.
        const auto textBeyond = [&](int64_t a, int64_t b, int kind) {
            return IsHaveTextLine(text, Lo(a), Lo(b), kind, W, H);
        };
        // For dir 0 only top and bottom lines are tested; left and right ones pass unchanged.
        if (dir == 0) {
            if (side == kTop) {
                if (M != 0 && 5.5 * line.nLength < M) {
                    keep = false;
                } else if (textBeyond(std::max<int64_t>(MinY(line) - maxH, 0), MaxY(line), 0)) {
                    // Text beyond a top line costs it score only if it lies more than 9 pixels
                    // from the page's top, or if there is no page.
                    quarter = !page || std::llabs(page->top - MidY(line)) > 9;
                }
            } else if (side == kBottom) {
                if (M != 0 && 5.0 * line.nLength < M) {
                    keep = false;
                } else if (below < 2 * static_cast<int64_t>(H)) {
                    // A line less than 2 * H below the zone must run within 2.5 degrees of the
                    // card angle. Angles above 180 are folded first, so 181 is compared as 1;
                    // lines further down skip this test.
                    double a = line.nAngle;
                    if (a > 180) a -= 180;
                    keep = std::fabs(a - m_dCardAngle) <= 2.5;
                }
            }
        } else if (dir == 1) {
            // Dir 1 checks the left side for text, dir 2 the bottom and dir 3 the right; the other
            // three sides must clear the MRZ rectangle by a minimum gap.
            if (side == kLeft)
                quarter = textBeyond(std::max<int64_t>(static_cast<int64_t>(MinX(line) - 1.5 * W), 0), MaxX(line), 1);
            else if (side == kRight)
                keep = rightOf >= W;
            else if (side == kTop)
                keep = above >= maxH;
            else if (side == kBottom)
                keep = below >= H;
        } else if (dir == 2) {
            if (side == kLeft)
                keep = leftOf >= W;
            else if (side == kRight)
                keep = rightOf >= W;
            else if (side == kTop)
                keep = above >= maxH;
            else if (side == kBottom)
                quarter = textBeyond(MinY(line), std::min<int64_t>(MaxY(line) + maxH, m_nImgHeight), 2);
        } else if (dir == 3) {
            if (side == kLeft)
                keep = leftOf >= W;
            else if (side == kRight)
                quarter = textBeyond(MinX(line), std::min<int64_t>(MaxX(line) + W, m_nImgWidth - 1), 3);
            else if (side == kTop)
                keep = above >= maxH;
            else if (side == kBottom)
                keep = below >= H;
        }
        if (!keep) continue;
        // A doubtful line stays available with a quarter of its score, so the lines have to be
        // sorted again after the loop.
        if (quarter) LineScore(line) /= 4;
        lines.push_back(line);
    }
    SortByScore(lines);
    return !lines.empty();
}

bool CConfirmRURuzuCorners::IsErasePassportLine(LIINE_INFO line, tagRECT* rect, int a, int b, int side) {
    // A missing rectangle or a non-positive a erases the line outright. Otherwise only a top line
    // with b equal to 0 can go, when its middle lies more than 2.5 * a below the rectangle's top:
    // for a = 10, 25 stays and 26 is erased.
    if (!rect || a < 1) return true;
    if (b != 0 || side != kTop) return false;
    const int32_t c = Lo(MidY(line) - rect->top);
    return c >= 1 && static_cast<float>(c) > 2.5f * static_cast<float>(a);
}
