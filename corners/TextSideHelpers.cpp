// Helpers of the text-line family: side lines chosen by per-side modes around the card's text
// (front and back), corner hints from the text column at the card's edge, the extended corner
// array and its choice of four, point and line-set measures, text rows of a region, and the
// side-line detection steps.
//
// Per-side modes: 0 chooses by distance to a reference, 1 by length and straightness, other
// values choose nothing.  Corner slots are top-left, top-right, bottom-left, bottom-right of the
// card: with m_nDirect 0 the crossings left x top, right x top, left x bottom, right x bottom fill
// slots 0 to 3, otherwise slots 3 to 0.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerImages.h"
#include "corners/CornerMath.h"
#include "corners/CornerPorts.h"

namespace {

using Lines = CConfirmRURuzuCorners::Lines;

int64_t MidX(const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) >> 1; }
int64_t MidY(const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) >> 1; }

// Eleven degrees either side of 90 and 270, the same windows that selectLeftOrRightLine gets from
// a tolerance of 12.
bool VerticalSide(int a) { return (a >= 79 && a <= 101) || (a >= 259 && a <= 281); }
bool HorizontalSide(int a) { return (a >= 0 && a <= 11) || (a >= 169 && a <= 191) || (a >= 349 && a <= 359); }

int VerticalDeviation(int a) { return std::min(std::abs(a - 90), std::abs(a - 270)); }
// Small angles are their own deviation; the others are measured to 180 or 360, so 185 and 355 both
// give 5.
int HorizontalDeviation(int a) {
    if (a <= 12) return a;
    return std::min(std::abs(a - 180), std::abs(a - 360));
}

// The chosen line of a list, or none.
const LIINE_INFO* Chosen(const Lines& lines, int index) { return index >= 0 ? &lines[index] : nullptr; }

// The crossings left x top, right x top, left x bottom, right x bottom of the chosen lines, in
// that order, each only when both lines were chosen: visit(i, crossed, x, y) with crossed false
// for parallel lines; visit answers false to stop.
template <typename Visit>
void ForEachCrossing(const LIINE_INFO* L, const LIINE_INFO* T, const LIINE_INFO* R, const LIINE_INFO* B, Visit visit) {
    // The position in this table is the index handed to visit, from which the callers derive the
    // corner slot, so the order must not change.
    const std::pair<const LIINE_INFO*, const LIINE_INFO*> pairs[4] = {{L, T}, {R, T}, {L, B}, {R, B}};
    for (int i = 0; i < 4; ++i) {
        if (!pairs[i].first || !pairs[i].second) continue;
        int x = 0, y = 0;
        const bool crossed = corners::CrossLines(pairs[i].first->ptStart, pairs[i].first->ptEnd,
                                                 pairs[i].second->ptStart, pairs[i].second->ptEnd, x, y);
        if (!visit(i, crossed, x, y)) return;
    }
}

// A tilted top or bottom line whose crossings with both chosen side lines are tested.
bool TiltedAcross(int a) { return a > 4 && (a < 176 || (a >= 185 && a <= 355)); }

}  // namespace

// ---- shared by the text roads ----

int CConfirmRURuzuCorners::SideCrossY(const LIINE_INFO& side, const LIINE_INFO& line) {
    // Parallel lines answer -1, and the callers compare that like any other y. For text well
    // inside the image it counts as lying above the text: a limit on how low a top line may cross
    // lets it pass, a limit on how high a bottom line may cross rejects it.
    int x = -1, y = -1;
    if (!corners::CrossLines(side.ptStart, side.ptEnd, line.ptStart, line.ptEnd, x, y)) return -1;
    return y;
}

// Length decides until the longest line so far exceeds half of size; from then on a straighter
// line longer than two fifths of size may replace it. With size 300, a line of 200 deviating by 6
// is chosen first, and one of 130 deviating by 2 then takes its place, as 200 is over 150 and 130
// over 120. The outcome depends on the order in which lines are offered.
void CConfirmRURuzuCorners::LengthChoice::Offer(int i, int length, int deviation, int size) {
    if (bestLength > size / 2 && length > 2 * size / 5 && deviation < bestDeviation) {
        index = i;
        // bestLength keeps the longer, replaced line's length. In the example a later line must be
        // over 200 long, or deviate by less than 2, to win.
        bestDeviation = deviation;
    } else if (length > bestLength) {
        index = i;
        bestLength = length;
        bestDeviation = deviation;
    }
}

// ---- side lines by modes ----

void CConfirmRURuzuCorners::GetLineCorners(std::vector<tagRECT>& number, TextRows& rows, tagRECT card, Lines& left,
                                           Lines& top, Lines& right, Lines& bottom, int* modes, tagPOINT* corners,
                                           int* flags) {
    // The reference y comes from the number row: without one nothing is chosen.
    if (number.empty() || modes == nullptr || corners == nullptr || flags == nullptr) return;
    const int h = static_cast<int>(card.bottom - card.top), w = static_cast<int>(card.right - card.left);
    // T starts as the card, so the card's own edges serve as text limits wherever FindTextLineSide
    // sets nothing.
    tagRECT T = card;
    FindTextLineSide(rows, number, card, T);
    const tagRECT& f = number.front();
    const tagRECT& l = number.back();
    // The first and last block of the number row stand for its two ends. With m_nDirect 0 the
    // higher of their bottom edges counts, otherwise the lower of their top edges: bottoms of 520
    // and 512 give 512.
    const int64_t refY = m_nDirect != 0 ? std::max(f.top, l.top) : std::min(f.bottom, l.bottom);

    // Mode 0: nearest to a reference; mode 1: the length rule.
    auto choose = [](const Lines& lines, int mode, int size, auto passes, auto distance, auto deviation) {
        int best = -1;
        int64_t bestDistance = INT64_MAX;
        LengthChoice byLength;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const LIINE_INFO& line = lines[i];
            // The filter applies in both modes, so a line refused here can win neither by distance
            // nor by length.
            if (!passes(line)) continue;
            if (mode == 0) {
                const int64_t d = distance(line);
                // Strictly smaller, so the first of several equally near lines stays chosen.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            } else if (mode == 1) {
                byLength.Offer(i, line.nLength, deviation(line.nAngle), size);
            }
        }
        return mode == 1 ? byLength.index : best;
    };
    const int li = choose(
        left, modes[0], h,
        [&](const LIINE_INFO& x) {
            // With mode 1 and m_nDirect 2 a left line must have its middle at least 20 pixels left
            // of the text: for a text edge at 300, a middle at 280 passes and 285 does not. Other
            // combinations only check the angle.
            return VerticalSide(x.nAngle) && !(modes[0] == 1 && m_nDirect == 2 && T.left < MidX(x) + 20);
        },
        [&](const LIINE_INFO& x) { return std::llabs(MidX(x) - card.left); }, VerticalDeviation);
    const int ri = choose(
        right, modes[2], h,
        [&](const LIINE_INFO& x) {
            // The mirror of the left rule, active for m_nDirect 0: with the text ending at 800, a
            // middle at 820 passes and 815 does not.
            return VerticalSide(x.nAngle) && !(modes[2] == 1 && m_nDirect == 0 && MidX(x) - 20 < T.right);
        },
        [&](const LIINE_INFO& x) { return std::llabs(MidX(x) - card.right); }, VerticalDeviation);
    // Both side choices must be finished before top and bottom are chosen, because crossingsBeyond
    // reads li and ri as list indexes.
    const bool sides = li >= 0 && ri >= 0;
    // A tilted line is tested against the chosen side lines' crossings.
    auto crossingsBeyond = [&](const LIINE_INFO& x, bool above) {
        // With a side missing, or a nearly level line, there is nothing to test and the line is
        // not refused.
        if (!sides || !TiltedAcross(x.nAngle)) return false;
        const int yl = SideCrossY(left[li], x), yr = SideCrossY(right[ri], x);
        // A top line is refused when it meets either side more than 20 pixels below the text's
        // top, which means that it cuts through the text.
        if (above) return T.top + 20 < yl || T.top + 20 < yr;
        return yl < T.bottom - 20 || yr < T.bottom - 20;
    };
    const int ti = choose(
        top, modes[1], w,
        [&](const LIINE_INFO& x) {
            if (!HorizontalSide(x.nAngle)) return false;
            // In mode 1 a line shorter than two thirds of the card's width must lie entirely at or
            // above the text's top. For a card 600 wide, lines of 400 or more are excused from
            // this.
            if (modes[1] == 1 && x.nLength < 2 * w / 3 &&
                !(T.top >= MidY(x) && std::max(x.ptStart.y, x.ptEnd.y) <= T.top))
                return false;
            return !(m_nDirect == 0 && crossingsBeyond(x, true));
        },
        [&](const LIINE_INFO& x) { return std::llabs(MidY(x) - refY); }, HorizontalDeviation);
    const int bi = choose(
        bottom, modes[3], w,
        [&](const LIINE_INFO& x) {
            if (!HorizontalSide(x.nAngle)) return false;
            // The same length limit as for the top: a short line must lie entirely at or below the
            // text's bottom.
            if (modes[3] == 1 && x.nLength < 2 * w / 3 &&
                !(MidY(x) >= T.bottom && std::min(x.ptStart.y, x.ptEnd.y) >= T.bottom))
                return false;
            // The crossing test guards the bottom only for m_nDirect 2, and the top only for 0.
            return !(m_nDirect == 2 && crossingsBeyond(x, false));
        },
        [&](const LIINE_INFO& x) { return std::llabs(MidY(x) - refY); }, HorizontalDeviation);

    ForEachCrossing(Chosen(left, li), Chosen(top, ti), Chosen(right, ri), Chosen(bottom, bi),
                    [&](int i, bool crossed, int x, int y) {
                        // A parallel pair or a crossing outside the image ends the whole pass:
                        // corners already stored stay, and the remaining pairs are not tried.
                        // Flags are only set here, so the caller has to clear them beforehand.
                        if (!crossed || x < 0 || y < 0 || x >= m_nImgWidth || y >= m_nImgHeight) return false;
                        // The reversal matches a half turn: right x top is crossing 1 and goes to
                        // slot 1 when m_nDirect is 0, otherwise to slot 2.
                        const int slot = m_nDirect == 0 ? i : 3 - i;
                        corners[slot] = tagPOINT{x, y};
                        flags[slot] = 1;
                        return true;
                    });
}

void CConfirmRURuzuCorners::GetBackLineCorners(Lines& left, Lines& top, Lines& right, Lines& bottom, TextRows& rows,
                                               tagRECT, int* modes, tagPOINT* corners, int* flags) {
    if (modes == nullptr || corners == nullptr || flags == nullptr) return;
    // Without text blocks the text rectangle constrains no side.
    tagRECT T{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    // FindBackTextSide leaves T alone when no row has two blocks. The inverted start values then
    // satisfy every comparison below, since any middle is at most INT_MAX and at least INT_MIN.
    FindBackTextSide(rows, T);
    auto longest = [](const Lines& lines, auto passes) {
        int best = -1;
        // Only length counts here, without straightness, and the first of equally long lines
        // stays.
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            if (passes(lines[i]) && (best < 0 || lines[i].nLength > lines[best].nLength)) best = i;
        return best;
    };
    // Mode 1 demands that the line's middle lie outside the padded text rectangle. Unlike in
    // GetLineCorners, all other mode values simply take the longest line.
    const int li = longest(left, [&](const LIINE_INFO& x) { return modes[0] != 1 || T.left >= MidX(x); });
    const int ri = longest(right, [&](const LIINE_INFO& x) { return modes[2] != 1 || MidX(x) >= T.right; });
    const int ti = longest(top, [&](const LIINE_INFO& x) { return modes[1] != 1 || T.top >= MidY(x); });
    const int bi = longest(bottom, [&](const LIINE_INFO& x) { return modes[3] != 1 || MidY(x) >= T.bottom; });
    ForEachCrossing(Chosen(left, li), Chosen(top, ti), Chosen(right, ri), Chosen(bottom, bi),
                    [&](int i, bool crossed, int x, int y) {
                        // No crossing is refused here: parallel lines give the image's origin and
                        // a point outside is pulled to the border, so each pair of chosen lines
                        // sets its flag. In an image 1024 wide, x = -15 becomes 0 and x = 1030
                        // becomes 1023.
                        if (!crossed) x = y = 0;
                        // The inner max keeps the upper limit from turning negative when the image
                        // size is still 0.
                        x = std::min(std::max(x, 0), std::max(m_nImgWidth - 1, 0));
                        y = std::min(std::max(y, 0), std::max(m_nImgHeight - 1, 0));
                        const int slot = m_nDirect == 0 ? i : 3 - i;
                        corners[slot] = tagPOINT{x, y};
                        flags[slot] = 1;
                        return true;
                    });
}

// ---- corner hints from the text column at the card's edge ----

void CConfirmRURuzuCorners::GetTextCorners(TextRows& rows, tagRECT card, tagPOINT* points, int* flags) {
    std::vector<tagRECT> side;
    // Besides filling side, this rewrites rows, and CalTextCornersNum depends on the rewritten
    // form, so it has to run first.
    FindSidePos(rows, card, side);
    // The emptiness of side is tested instead of the return value, because FindSidePos can answer
    // true without having found a run.
    if (side.empty()) return;
    // Merging compares each block only with the last merged one, so the column has to be in
    // vertical order first.
    std::sort(side.begin(), side.end(), m_nDirect != 0 ? CompareBottom : CompareTop);
    std::vector<tagRECT> merged{side[0]};
    for (size_t i = 1; i < side.size(); ++i) {
        tagRECT& last = merged.back();
        const tagRECT& r = side[i];
        // A shared border counts as overlap: after a block from 100 to 130, one from 125 to 150
        // extends it to 100 to 150, while one from 135 to 160 starts a new entry.
        const bool within = (r.top >= last.top && r.top <= last.bottom) || (r.bottom >= last.top && r.bottom <= last.bottom);
        if (within) {
            last = tagRECT{std::min(last.left, r.left), std::min(last.top, r.top), std::max(last.right, r.right),
                           std::max(last.bottom, r.bottom)};
        } else {
            merged.push_back(r);
        }
    }
    // The shape test runs after merging, so that the parts of one character are judged by their
    // joint box.
    JudgeTextRegionValid(rows, card, merged);
    std::vector<tagPOINT> centres;
    for (const tagRECT& r : merged) centres.push_back(tagPOINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    CalTextCornersNum(rows, card, centres, points, flags);
}

// Reduces rows to the blocks lying wholly inside the card and looks among the ten outermost of
// them for a column: at least three whose outer edges follow each other within 9 pixels. The outer
// edge is the left one for m_nDirect 0, otherwise the right one. Rows left without blocks
// disappear.
bool CConfirmRURuzuCorners::FindSidePos(TextRows& rows, tagRECT card, std::vector<tagRECT>& side) {
    TextRows given;
    given.swap(rows);
    const bool turned = m_nDirect != 0;
    auto order = turned ? CompareRight : CompareLeft;
    std::vector<tagRECT> common;
    for (const std::vector<tagRECT>& row : given) {
        std::vector<tagRECT> inside;
        for (const tagRECT& b : row)
            if (b.left >= card.left && b.right <= card.right && b.top >= card.top && b.bottom <= card.bottom)
                inside.push_back(b);
        if (inside.empty()) continue;
        std::sort(inside.begin(), inside.end(), order);
        // Starting from the opposite card edges works because each block lies inside the card, so
        // the first one replaces both values.
        int64_t top = card.bottom, bottom = card.top;
        for (const tagRECT& b : inside) {
            top = std::min(top, b.top);
            bottom = std::max(bottom, b.bottom);
        }
        common.insert(common.end(), inside.begin(), inside.end());
        // The last entry of each row is not a block but carries the row's vertical extent, which
        // CalTextCornersNum reads through back(). Its left and right come from the first block of
        // the row as given, before sorting. Code that counts blocks must allow for the extra
        // entry.
        inside.push_back(tagRECT{row[0].left, top, row[0].right, bottom});
        rows.push_back(inside);
    }
    // The scan below reads entries 0 to 9. With fewer blocks side stays untouched, though rows has
    // already been rewritten.
    if (common.size() < 10) return false;
    std::sort(common.begin(), common.end(), order);
    auto edge = [turned](const tagRECT& r) { return turned ? r.right : r.left; };
    std::vector<tagRECT> run{common[0]};
    for (size_t i = 1; i <= 9; ++i) {
        // Each block is compared with its predecessor, not with the start of the run, so edges at
        // 100, 106 and 113 belong together although the ends are 13 apart.
        if (std::llabs(edge(common[i]) - edge(common[i - 1])) <= 9) {
            run.push_back(common[i]);
        } else if (run.size() >= 3) {
            side = run;
            return true;
        } else {
            // A run of one or two blocks is dropped, and the block that broke it starts the next.
            run.assign(1, common[i]);
        }
    }
    return true;
}

void CConfirmRURuzuCorners::JudgeTextRegionValid(TextRows&, tagRECT card, std::vector<tagRECT>& sideRects) {
    std::vector<tagRECT> kept;
    bool nearEdge = false;
    for (const tagRECT& r : sideRects) {
        const int32_t w = static_cast<int32_t>(r.right - r.left), h = static_cast<int32_t>(r.bottom - r.top);
        // Side ratios in tenths, so that whole numbers suffice: 45 by 30 gives 15 and stays, 48 by
        // 30 gives 16 and is dropped. What remains is roughly square, as a single character would
        // be.
        const int32_t a = h == 0 ? 0 : corners::Mul32(10, w) / h, b = w == 0 ? 0 : corners::Mul32(10, h) / w;
        if (a > 15 || b > 15) continue;
        kept.push_back(r);
        // Near means closer to the card's edge than three of the block's own widths: with the card
        // at 50 and a block 30 wide, a left below 140 qualifies.
        if (m_nDirect == 0 && card.left + 3 * w > r.left) nearEdge = true;
        if (m_nDirect == 2 && card.right - 3 * w < r.right) nearEdge = true;
    }
    // One block near the edge vouches for the whole column; without one all are dropped and
    // CalTextCornersNum stores nothing. For m_nDirect other than 0 and 2 that is always the
    // result.
    if (!nearEdge) kept.clear();
    sideRects.swap(kept);
}

void CConfirmRURuzuCorners::CalTextCornersNum(TextRows& rows, tagRECT card, std::vector<tagPOINT>& textPoints,
                                              tagPOINT* points, int* flags) {
    if (textPoints.empty()) return;
    // Exactly five centres fill the five slots in their sorted order, without looking at the rows.
    // Both arrays must have room for five entries.
    if (textPoints.size() == 5) {
        for (int k = 0; k < 5; ++k) {
            points[k] = textPoints[k];
            flags[k] = 1;
        }
        return;
    }
    // Each point is tested against the flag of its own index: only the first five have one.
    const int count = static_cast<int>(std::min<size_t>(textPoints.size(), 5));
    const int64_t a = (card.bottom - card.top) / 3;
    const int64_t centre = (card.left + card.right) / 2;
    const bool upright = m_nDirect == 0;
    int i = 0;
    const int n = static_cast<int>(rows.size());
    for (int j = 0; j < n; ++j) {
        // For a turned card the rows are walked from the last to the first, so slots are counted
        // from the same end of the text in both positions.
        const std::vector<tagRECT>& row = rows[upright ? j : n - 1 - j];
        // The extent entry added by FindSidePos counts too, so this asks for at least three
        // blocks.
        if (row.size() < 4) continue;
        // Skips rows that begin beyond the card's middle, seen from the side where text lines
        // start.
        if (upright ? row[0].left > centre : row[0].right < centre) continue;
        const tagRECT& last = row.back();
        for (int k = 0; k < count; ++k) {
            if (flags[k] == 1) continue;
            const tagPOINT& p = textPoints[k];
            // Points in the last third of the card, seen in reading direction, go to slot 4. For
            // an upright card from 100 to 400 the third is 100, so any y above 300 does.
            if (upright ? p.y > card.bottom - a : p.y < card.top + a) {
                points[4] = p;
                // Other points need a row whose vertical extent contains them, and take that row's
                // number as their slot; only the first four accepted rows have one.
                flags[4] = 1;
            } else if (p.y > last.top && p.y < last.bottom && i <= 3) {
                points[i] = p;
                flags[i] = 1;
            }
        }
        // Counts each accepted row even when no point fell into it, so a slot stands for a row
        // position and not for the number of points found.
        ++i;
    }
}

// ---- the extended corner array ----

void CConfirmRURuzuCorners::SortCorners(std::vector<tagRECT>& number, tagPOINT* textPoints, int* textFlags,
                                        tagPOINT* points, int* flags) {
    // Slots 4 and 5 receive the centres of the number row's ends and 6 to 10 the text points, so
    // both arrays need eleven entries. Slots 0 to 3 are left alone, as are the flags of anything
    // absent.
    if (!number.empty()) {
        auto centre = [](const tagRECT& r) { return tagPOINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
        points[4] = centre(number.front());
        points[5] = centre(number.back());
        flags[4] = flags[5] = 1;
    }
    for (int k = 0; k < 5; ++k)
        if (textFlags[k] == 1) {
            points[6 + k] = textPoints[k];
            flags[6 + k] = 1;
        }
}

// Accepts only a complete set in slots 0 to 3; the later slots are not consulted as substitutes.
// m_vecCorners is emptied first, so a refusal leaves no earlier corners behind.
bool CConfirmRURuzuCorners::SelectFourCorners(tagPOINT* points, int* flags) {
    m_vecCorners.clear();
    for (int k = 0; k < 4; ++k)
        if (flags[k] != 1) return false;
    m_vecCorners.assign(points, points + 4);
    return true;
}

// Tests only the two edges that meet at the named corner: a left-top point must not lie left of or
// above the bounds, but may lie anywhere to the right or below. Points on an edge pass, and
// without a rectangle the image's last column and row are the limits.
bool CConfirmRURuzuCorners::CheckPointValidEX(tagPOINT& point, tagRECT* rect, bool useRect,
                                              RegionLocationType location) {
    if (useRect && rect == nullptr) return false;
    auto lo = [](int64_t v) { return static_cast<int64_t>(static_cast<int32_t>(v)); };
    const tagRECT b = useRect ? tagRECT{lo(rect->left), lo(rect->top), lo(rect->right), lo(rect->bottom)}
                              : tagRECT{0, 0, m_nImgWidth - 1, m_nImgHeight - 1};
    switch (location) {
        case REGION_LEFT_TOP: return point.x >= b.left && point.y >= b.top;
        case REGION_RIGHT_TOP: return point.x <= b.right && point.y >= b.top;
        case REGION_LEFT_BOTTOM: return point.x >= b.left && point.y <= b.bottom;
        case REGION_RIGHT_BOTTOM: return point.x <= b.right && point.y <= b.bottom;
    }
    return false;
}

// ---- measures ----

void CConfirmRURuzuCorners::GetLineRegion(Lines& left, Lines& top, Lines& right, Lines& bottom, tagRECT& bounds) {
    // Each side contributes its outermost end point. An empty left or top list leaves INT_MAX and
    // an empty right or bottom list leaves 0, so the result can be inverted and should be checked
    // before use.
    int l = INT_MAX, t = INT_MAX, r = 0, b = 0;
    for (const LIINE_INFO& x : left) l = std::min({l, static_cast<int>(x.ptStart.x), static_cast<int>(x.ptEnd.x)});
    for (const LIINE_INFO& x : top) t = std::min({t, static_cast<int>(x.ptStart.y), static_cast<int>(x.ptEnd.y)});
    for (const LIINE_INFO& x : right) r = std::max({r, static_cast<int>(x.ptStart.x), static_cast<int>(x.ptEnd.x)});
    for (const LIINE_INFO& x : bottom) b = std::max({b, static_cast<int>(x.ptStart.y), static_cast<int>(x.ptEnd.y)});
    bounds = tagRECT{l, t, r, b};
}

// Collects character-sized components from a part of the image and hands them to CalWordLinePos to
// form rows. When the crop fails, rows stays as it was.
void CConfirmRURuzuCorners::AnalyseConnect(CRawImage& image, tagRECT rect, TextRows& rows) {
    CRawImage crop;
    if (image.IsEmpty() || image.Crop(&crop, rect) == 0 || crop.IsEmpty()) return;
    std::vector<tagRECT> blocks;
    for (const tagRECT& c : corners::ConnectedRects(crop)) {
        const int32_t h = static_cast<int32_t>(c.bottom - c.top), w = static_cast<int32_t>(c.right - c.left);
        // As an unsigned value a negative product becomes huge and fails the upper limit.
        const uint32_t area = static_cast<uint32_t>(corners::Mul32(w, h));
        const int32_t ratio = w == 0 ? 0 : h / w;
        if (h < 10 || area < 100u || area > 5000u || ratio > 3) continue;
        // Components within 20 pixels of the crop's border are left out, since the cut may have
        // split them or attached a frame.
        if (c.top < 20 || c.left < 20 || c.bottom + 20 > crop.m_nHeight || c.right + 20 > crop.m_nWidth) continue;
        // Components are measured from the crop's corner; adding the rectangle's origin returns
        // them to image coordinates.
        blocks.push_back(tagRECT{c.left + rect.left, c.top + rect.top, c.right + rect.left, c.bottom + rect.top});
    }
    CalWordLinePos(image, blocks, rows);
}

void CConfirmRURuzuCorners::FindBackTextSide(TextRows& rows, tagRECT& text) {
    bool any = false;
    int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
    for (const std::vector<tagRECT>& row : rows) {
        // A lone block is no evidence of a text row and must not stretch the rectangle.
        if (row.size() < 2) continue;
        for (const tagRECT& x : row) {
            any = true;
            l = std::min(l, x.left);
            t = std::min(t, x.top);
            r = std::max(r, x.right);
            b = std::max(b, x.bottom);
        }
    }
    // Without a row of two blocks there are no edges to take: the rectangle stays.
    if (!any) return;
    // The 20 pixels of padding keep side lines clear of the text, and may carry the rectangle past
    // the image's edge.
    text = tagRECT{l - 20, t - 20, r + 20, b + 20};
}

bool CConfirmRURuzuCorners::DetectSideLine(CRawImage& image, tagRECT rect, Lines& left, Lines& top, Lines& right,
                                           Lines& bottom, int* status) {
    // Handed over before each search, so a change of m_nXYOffScale takes effect with the next
    // call.
    m_lineDetector.setXY_offScale(m_nXYOffScale);
    int own[4] = {0, 0, 0, 0};
    if (status == nullptr) status = own;
    // Only images of exactly 1024 by 768 take the detector that works on row pointers; all other
    // sizes, and empty images, go to the general one.
    if (image.m_nWidth == 1024 && image.m_nHeight == 768 && !image.IsEmpty())
        return m_lineDetector.qxDetectCardLineBaseED(image.m_ppRows, 1024, 768, rect, 0.5, left, top, right, bottom,
                                                     status);
    return m_lineDetector.qxDetectCardLineBaseRNFALines(image, rect, left, top, right, bottom, status);
}

bool CConfirmRURuzuCorners::RTDetectSideLine(CRawImage& image, Lines& horizontal, Lines& vertical) {
    // The detector fills its vertical list first.
    return m_lineDetector.RTqxDetectCardLineBaseRNFALines(image, vertical, horizontal);
}

void CConfirmRURuzuCorners::GetRURuzuNumbRegion(std::vector<tagRECT>& number, tagRECT& rect) {
    rect = tagRECT{0, 0, 0, 0};
    // Without number blocks the answer is the zero rectangle, which callers can recognise by its
    // missing extent.
    if (number.empty()) return;
    rect = number[0];
    for (const tagRECT& r : number)
        rect = tagRECT{std::min(rect.left, r.left), std::min(rect.top, r.top), std::max(rect.right, r.right),
                       std::max(rect.bottom, r.bottom)};
}

bool CConfirmRURuzuCorners::CalIDRegionElem(std::vector<tagRECT>& rects, int& runnerHeight, int& runnerWidth,
                                            int& meanWidth, int& meanHeight) {
    // With fewer than two rectangles the four results are not written, so they are valid only
    // after true.
    if (rects.size() < 2) return false;
    const tagRECT& f = rects[0];
    // Each runner-up starts from the other dimension of the first rectangle.
    int largestH = static_cast<int>(f.bottom - f.top), runnerH = static_cast<int>(f.right - f.left);
    int largestW = static_cast<int>(f.right - f.left), runnerW = static_cast<int>(f.bottom - f.top);
    int64_t sumW = 0, sumH = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const int h = static_cast<int>(rects[i].bottom - rects[i].top), w = static_cast<int>(rects[i].right - rects[i].left);
        sumW += w;
        sumH += h;
        // The first rectangle has already supplied the starting values, so it counts only toward
        // the means.
        if (i == 0) continue;
        if (h > largestH) largestH = h; else runnerH = std::max(runnerH, h);
        if (w > largestW) largestW = w; else runnerW = std::max(runnerW, w);
    }
    runnerHeight = runnerH;
    runnerWidth = runnerW;
    const int64_t n = static_cast<int64_t>(rects.size());
    meanWidth = static_cast<int>(sumW / n);
    meanHeight = static_cast<int>(sumH / n);
    return true;
}
