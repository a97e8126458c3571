// Border route: a card in a camera's frame.
//
// The general road knows the card by its size in a scanner's capture (the card-size table) and
// by a border lying square with the capture (the big-angle pre-check gives up on a card whose
// text leans).  In a photograph the card lies at any distance, turned and in perspective, on a
// table whose grain, clutter and shadows give lines of their own, and a hand may cover part of an
// edge.  This search finds the card there by its outline alone, much as the video corner road
// does:
//
//  1. Lines of the a-contrario detector on a copy reduced to about 500 pixels, in the video
//     road's grey (which keeps little of a reddish wood grain).  Pieces of one edge that a finger
//     breaks are joined into one more line, backed by the pieces' lengths only.
//  2. The 40 best backed lines of each direction, at least an eighth of the frame's shorter side
//     long, pair with a partner within 10 degrees at least a fifth (across the frame's longer
//     side) or a third (across its shorter side) of the frame away.
//  3. Two pairs make a card when their lines close a quadrilateral (the road's own closure test),
//     opposite sides differ by at most 30 %, every corner lies within 20 degrees of square and the
//     longer mean side is 1.3 to 1.9 times the shorter.
//  4. The card scored best wins (as the video road scores: the share of the outline its lines
//     back, the proportions' nearness to an identity card's or a passport page's, less the lines'
//     overshoot past the corners).  Each of its sides then moves out to the outermost edge of
//     another card sharing the other three sides (Outermost): a printed band inside the card
//     backs a side as well as the card's own edge, whose rounded corners shorten it.
//
// OutlineContrast measures how clearly an outline parts what lies inside from outside, so the
// entry can weigh this card against the general road's.
#include <algorithm>
#include <cmath>

#include "crop/AutoCrop.h"
#include "crop/border/BorderJudge.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = CAutoCrop::Lines;

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180;

double Distance(const tagPOINT& a, const tagPOINT& b) { return std::hypot(double(b.x - a.x), double(b.y - a.y)); }
double Length(const LIINE_INFO& l) { return Distance(l.ptStart, l.ptEnd); }

// The lean of a line from its axis in radians: for a horizontal line positive when its right end
// lies higher, for a vertical line positive when its lower end lies further right; both are
// positive for a card turned anticlockwise.  End points ordered as ProdReSetLines leaves them
// (left to right, top to bottom).
double Lean(const tagPOINT& a, const tagPOINT& b, bool vertical) {
    const double dx = double(b.x - a.x), dy = double(b.y - a.y);
    return vertical ? std::atan2(dx, dy) : std::atan2(-dy, dx);
}
double Lean(const LIINE_INFO& l, bool vertical) { return Lean(l.ptStart, l.ptEnd, vertical); }

double Across(const LIINE_INFO& l, bool vertical) {
    return vertical ? 0.5 * double(l.ptStart.x + l.ptEnd.x) : 0.5 * double(l.ptStart.y + l.ptEnd.y);
}
double Along(const tagPOINT& p, bool vertical) { return vertical ? double(p.y) : double(p.x); }

// Signed distance of (px, py) from the line through l (positive left of start -> end).
double SignedDistance(const LIINE_INFO& l, double px, double py) {
    const double dx = double(l.ptEnd.x - l.ptStart.x), dy = double(l.ptEnd.y - l.ptStart.y);
    const double length = std::hypot(dx, dy);
    if (length == 0) return 0;
    return (dx * (py - double(l.ptStart.y)) - dy * (px - double(l.ptStart.x))) / length;
}

// The angle at corner b between the rays to a and c, in degrees.
double CornerAngle(const tagPOINT& a, const tagPOINT& b, const tagPOINT& c) {
    const double ux = double(a.x - b.x), uy = double(a.y - b.y), vx = double(c.x - b.x), vy = double(c.y - b.y);
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu <= 0 || lv <= 0) return 0;
    return std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0)) / kDegree;
}

bool SameLine(const LIINE_INFO& a, const LIINE_INFO& b) {
    return a.ptStart.x == b.ptStart.x && a.ptStart.y == b.ptStart.y && a.ptEnd.x == b.ptEnd.x && a.ptEnd.y == b.ptEnd.y;
}

// A line's backing: the length of the pieces it was joined from (its own length when whole).
int& Backing(LIINE_INFO& l) { return l.nExtra1; }
int Backing(const LIINE_INFO& l) { return l.nExtra1; }

// Pieces of one straight edge (a finger across it breaks it): each line starts a chain that takes,
// nearest first, every later line at most `maxGap` beyond the chain's end (overlapping it by at
// most a few pixels) when the ends of all its pieces lie within `offset` of the line from the
// chain's start to the new piece's end, and every piece leans within 5 degrees of that line.  A
// chain of two or more pieces adds that line, backed by the pieces' lengths, when they back at
// least two fifths of it; the pieces stay in the list.
void AddJoinedPieces(Lines& lines, bool vertical, double offset, double maxGap) {
    for (LIINE_INFO& l : lines) Backing(l) = static_cast<int>(Length(l));
    std::sort(lines.begin(), lines.end(), [vertical](const LIINE_INFO& a, const LIINE_INFO& b) {
        return Along(a.ptStart, vertical) < Along(b.ptStart, vertical);
    });
    const auto fits = [&](const std::vector<size_t>& pieces, size_t candidate) {
        LIINE_INFO through;
        through.ptStart = lines[pieces.front()].ptStart;
        through.ptEnd = lines[candidate].ptEnd;
        const double lean = Lean(through, vertical);
        std::vector<size_t> all(pieces);
        all.push_back(candidate);
        for (size_t k : all) {
            const LIINE_INFO& l = lines[k];
            if (std::fabs(SignedDistance(through, double(l.ptStart.x), double(l.ptStart.y))) > offset ||
                std::fabs(SignedDistance(through, double(l.ptEnd.x), double(l.ptEnd.y))) > offset ||
                std::fabs(Lean(l, vertical) - lean) > 5 * kDegree)
                return false;
        }
        return true;
    };
    Lines joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<size_t> pieces{i};
        for (;;) {
            const double end = Along(lines[pieces.back()].ptEnd, vertical);
            size_t next = lines.size();
            double nearest = maxGap;
            for (size_t j = pieces.back() + 1; j < lines.size(); ++j) {
                const double gap = Along(lines[j].ptStart, vertical) - end;
                if (gap < -4 || gap > nearest || !fits(pieces, j)) continue;
                nearest = gap;
                next = j;
            }
            if (next == lines.size()) break;
            pieces.push_back(next);
        }
        if (pieces.size() < 2) continue;
        LIINE_INFO chain = lines[i];
        chain.ptEnd = lines[pieces.back()].ptEnd;
        chain.nLength = static_cast<int>(Length(chain));
        int backing = 0;
        for (size_t k : pieces) backing += Backing(lines[k]);
        if (5 * backing < 2 * chain.nLength) continue;
        Backing(chain) = std::min(backing, chain.nLength);
        joined.push_back(chain);
    }
    lines.insert(lines.end(), joined.begin(), joined.end());
}

// The longest lines of a list (at most `keep`), each at least `shortest` long and within 25
// degrees of its axis, sorted across the axis.
Lines LongLines(Lines lines, bool vertical, double shortest, size_t keep) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const LIINE_INFO& l) {
                                   return Length(l) < shortest || std::fabs(Lean(l, vertical)) > 25 * kDegree;
                               }),
                lines.end());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LIINE_INFO& a, const LIINE_INFO& b) { return Backing(a) > Backing(b); });
    if (lines.size() > keep) lines.resize(keep);
    std::stable_sort(lines.begin(), lines.end(), [vertical](const LIINE_INFO& a, const LIINE_INFO& b) {
        return Across(a, vertical) < Across(b, vertical);
    });
    return lines;
}

// Pairs i < j (the lines sorted across their axis) at least `gap` apart, within 10 degrees.
std::vector<std::pair<size_t, size_t>> Pairs(const Lines& lines, bool vertical, double gap) {
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (Across(lines[j], vertical) - Across(lines[i], vertical) >= gap &&
                std::fabs(Lean(lines[i], vertical) - Lean(lines[j], vertical)) <= 10 * kDegree)
                out.emplace_back(i, j);
    return out;
}

// The median grey step across the segment a-b (sampled over its middle four fifths, `reach`
// pixels to either side); -1 when fewer than four samples fall inside the image.
double EdgeStep(const CRawImage& grey, const tagPOINT& a, const tagPOINT& b, double reach) {
    const int W = grey.m_nWidth, H = grey.m_nHeight;
    const double ex = double(b.x - a.x), ey = double(b.y - a.y), length = std::hypot(ex, ey);
    if (length < 4) return -1;
    const double nx = -ey / length, ny = ex / length;
    const auto at = [&](double x, double y, int& v) {
        const long ix = std::lround(x), iy = std::lround(y);
        if (ix < 0 || iy < 0 || ix >= W || iy >= H) return false;
        v = grey.m_ppRows[iy][ix];
        return true;
    };
    std::vector<int> steps;
    const int count = static_cast<int>(std::min(4096.0, std::max(8.0, length / reach)));
    for (int k = 0; k <= count; ++k) {
        const double t = 0.1 + 0.8 * k / count;
        const double x = double(a.x) + t * ex, y = double(a.y) + t * ey;
        int one, other;
        if (at(x + reach * nx, y + reach * ny, one) && at(x - reach * nx, y - reach * ny, other))
            steps.push_back(std::abs(one - other));
    }
    if (steps.size() < 4) return -1;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

// The reach of the grey steps: a few pixels of the working image, about one of the reduced copy.
double StepReach(const CRawImage& grey) { return std::max(2.0, std::max(grey.m_nWidth, grey.m_nHeight) / 400.0); }

// The corners a side of a card runs between (sides left, right, top, bottom).
const int kSideEnds[4][2] = {{0, 2}, {1, 3}, {0, 1}, {2, 3}};

// Of the cards sharing three lines with `best`, each side moves to the farthest line outside it
// that is nearly parallel (3 degrees), backs at least four fifths of the side it makes (a line
// joined from pieces seldom does), lies no farther out than a tenth of the distance to the
// opposite side and is an edge: the grey steps across it at least two fifths of the weakest of
// the other three sides' (a plank's seam or a soft shadow's rim beside the card steps little).
size_t Outermost(const std::vector<FOUR_LIINES>& cards, size_t best, const CRawImage& grey) {
    const double parallel = std::sin(3 * kDegree), reach = StepReach(grey);
    for (int side = 0; side < 4; ++side) {
        const LIINE_INFO& inner = cards[best].lines[side];
        const LIINE_INFO& opposite = cards[best].lines[side ^ 1];
        const double across = SignedDistance(inner, 0.5 * double(opposite.ptStart.x + opposite.ptEnd.x),
                                             0.5 * double(opposite.ptStart.y + opposite.ptEnd.y));
        const double innerLength = Length(inner);
        if (across == 0 || innerLength == 0) continue;
        // The weakest step across the other three sides: an edge of the card's outline parts the
        // card from the table about as clearly.
        double weakest = 255;
        for (int k = 0; k < 4; ++k) {
            const double step = k == side ? -1
                                          : EdgeStep(grey, cards[best].points.pt[kSideEnds[k][0]],
                                                     cards[best].points.pt[kSideEnds[k][1]], reach);
            if (step >= 0) weakest = std::min(weakest, step);
        }
        size_t chosen = best;
        double farthest = 0;
        for (size_t i = 0; i < cards.size(); ++i) {
            bool sharesOthers = i != best;
            for (int k = 0; k < 4 && sharesOthers; ++k)
                if (k != side) sharesOthers = SameLine(cards[i].lines[k], cards[best].lines[k]);
            if (!sharesOthers) continue;
            const LIINE_INFO& outer = cards[i].lines[side];
            const double outerLength = Length(outer);
            const tagPOINT& from = cards[i].points.pt[kSideEnds[side][0]];
            const tagPOINT& to = cards[i].points.pt[kSideEnds[side][1]];
            if (Backing(outer) * 5 < Distance(from, to) * 4) continue;
            const double ix = double(inner.ptEnd.x - inner.ptStart.x), iy = double(inner.ptEnd.y - inner.ptStart.y);
            const double ox = double(outer.ptEnd.x - outer.ptStart.x), oy = double(outer.ptEnd.y - outer.ptStart.y);
            if (std::fabs(ix * oy - iy * ox) > parallel * innerLength * outerLength) continue;
            const double d = -SignedDistance(inner, 0.5 * double(outer.ptStart.x + outer.ptEnd.x),
                                             0.5 * double(outer.ptStart.y + outer.ptEnd.y)) *
                             (across > 0 ? 1 : -1);
            if (d <= 0 || d > 0.1 * std::fabs(across) || d <= farthest) continue;
            if (EdgeStep(grey, from, to, reach) < 0.4 * weakest) continue;
            farthest = d;
            chosen = i;
        }
        best = chosen;
    }
    return best;
}

}  // namespace

namespace border {

bool CameraCard(CAutoCrop& crop, CRawImage& image, FOUR_POINTS& corners, float& lean) {
    const int W = crop.m_nWidth, H = crop.m_nHeight;
    // As the video road, nothing below 101 pixels a side (a working image scaled far down).
    if (W < 101 || H < 101 || image.IsEmpty() || image.m_nWidth != W || image.m_nHeight != H ||
        (image.m_nBitCount != 8 && image.m_nBitCount != 24))
        return false;
    // The video road's grey: little of the red that carries a wood grain.
    CRawImage grey;
    if (image.m_nBitCount == 24)
        image.TrueColorToGray(&grey, 15);
    else
        grey = image;
    Lines hor, ver;
    CQXLineDetector detector;
    if (grey.IsEmpty() ||
        !detector.RTqxDetectCardLineBaseRNFALines(grey, detector.CalScale(0, std::max(W, H)), ver, hor))
        return false;
    crop.ProdReSetLines(hor, ver);
    const double unit = std::max(W, H) / 500.0;  // a pixel of the reduced copy, about
    AddJoinedPieces(hor, false, 2 * unit, std::max(W, H) / 4.0);
    AddJoinedPieces(ver, true, 2 * unit, std::max(W, H) / 4.0);
    const double shortest = std::min(W, H) / 8.0;
    const Lines vertical = LongLines(ver, true, shortest, 40), horizontal = LongLines(hor, false, shortest, 40);
    const bool landscape = W >= H;
    const auto verticalPairs = Pairs(vertical, true, landscape ? W / 5.0 : W / 3.0);
    const auto horizontalPairs = Pairs(horizontal, false, landscape ? H / 3.0 : H / 5.0);
    std::vector<FOUR_LIINES> cards;
    for (const auto& v : verticalPairs)
        for (const auto& h : horizontalPairs) {
            FOUR_LIINES card;
            card.lines[0] = vertical[v.first];
            card.lines[1] = vertical[v.second];
            card.lines[2] = horizontal[h.first];
            card.lines[3] = horizontal[h.second];
            FOUR_POINTS c;
            if (!crop.CheckClosedRect(card, c)) continue;
            const tagPOINT &tl = c.pt[0], &tr = c.pt[1], &bl = c.pt[2], &br = c.pt[3];
            const double left = Distance(tl, bl), right = Distance(tr, br), top = Distance(tl, tr),
                         bottom = Distance(bl, br);
            if (std::min({left, right, top, bottom}) < 1) continue;
            if (std::max(left, right) > 1.3 * std::min(left, right) ||
                std::max(top, bottom) > 1.3 * std::min(top, bottom))
                continue;
            bool square = true;
            for (const double a : {CornerAngle(tr, tl, bl), CornerAngle(tl, tr, br), CornerAngle(tl, bl, br),
                                   CornerAngle(tr, br, bl)})
                square = square && a >= 70 && a <= 110;
            if (!square) continue;
            const double across = 0.5 * (top + bottom), down = 0.5 * (left + right);
            const double q = std::max(across, down) / std::min(across, down);
            if (q < 1.3 || q > 1.9) continue;
            card.nPerimeter = static_cast<int>(left + right + top + bottom);
            card.nLineSum = 0;
            for (const LIINE_INFO& l : card.lines) card.nLineSum += std::min(Backing(l), l.nLength);
            card.points = c;
            // As the video road weighs a card: the outline's backing and the proportions' nearness
            // to an identity card's (1.586) or a passport page's (1.42).
            const double off = std::min(std::fabs(q - 1.586), std::fabs(q - 1.42));
            card.fScore = static_cast<float>(90.0 * card.nLineSum / card.nPerimeter + 10.0 * (1 - 10.0 * off / 3) -
                                             20.0 * card.nMaxOffset / 45.0);
            cards.push_back(card);
        }
    if (cards.empty()) return false;
    size_t best = 0;
    for (size_t i = 1; i < cards.size(); ++i)
        if (cards[i].fScore > cards[best].fScore) best = i;
    best = Outermost(cards, best, grey);
    corners = cards[best].points;
    const tagPOINT* p = corners.pt;
    lean = static_cast<float>(0.25 * (Lean(p[0], p[1], false) + Lean(p[2], p[3], false) + Lean(p[0], p[2], true) +
                                      Lean(p[1], p[3], true)));
    return true;
}

double OutlineContrast(const CRawImage& grey, const FOUR_POINTS& corners) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8) return 0;
    std::vector<double> steps;
    for (const auto& ends : kSideEnds) {
        const double step = EdgeStep(grey, corners.pt[ends[0]], corners.pt[ends[1]], StepReach(grey));
        if (step < 0) return 0;
        steps.push_back(step);
    }
    std::sort(steps.begin(), steps.end());
    return steps[1];
}

}  // namespace border
