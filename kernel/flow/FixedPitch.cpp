// Character boxes of a fixed-pitch line cut again at its pitch; see FixedPitch.h.
#include "kernel/flow/FixedPitch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "foundation/math/Median.h"
#include "kernel/flow/CharBoxes.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/template/LocateInfo.h"

namespace libRURuzuKernal {
namespace fixedpitch {

using charbox::W;

namespace {

using foundation::Median;

double Centre(const tagRECT& r) { return (static_cast<double>(r.left) + static_cast<double>(r.right)) / 2; }

bool Black(const CRawImage& image, int64_t x, int64_t y) {
    return (image.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0;
}

// Ink pixels of each column left .. right - 1 of the image, rows top .. bottom - 1 (the box
// clipped to the image; columns outside count no ink).
std::vector<int> ColumnInk(const CRawImage& image, const tagRECT& box) {
    std::vector<int> ink(static_cast<size_t>(std::max(W(box), 0)), 0);
    const int64_t top = std::max<int64_t>(box.top, 0), bottom = std::min<int64_t>(box.bottom, image.m_nHeight);
    for (int64_t x = std::max<int64_t>(box.left, 0); x < std::min<int64_t>(box.right, image.m_nWidth); ++x)
        for (int64_t y = top; y < bottom; ++y) ink[static_cast<size_t>(x - box.left)] += Black(image, x, y);
    return ink;
}

// The box shrunk to the columns and rows of its ink (unchanged when it holds none).
tagRECT TrimmedToInk(const CRawImage& image, const tagRECT& box) {
    const tagRECT ink = InkOf(image, box);
    return W(ink) > 0 ? ink : box;
}

// The column within `reach` of `nominal` holding the least ink (of `ink`, one count a column), the
// nearest to `nominal` of equals; never the first or the last column (a cut there would leave a
// piece with no column).  -1 where the reach holds no such column.
int LeastInkColumn(const std::vector<int>& ink, int nominal, int reach) {
    const int width = static_cast<int>(ink.size());
    int best = -1;
    for (int c = std::max(nominal - reach, 1); c <= std::min(nominal + reach, width - 2); ++c) {
        const size_t i = static_cast<size_t>(c);
        if (best < 0 || ink[i] < ink[static_cast<size_t>(best)] ||
            (ink[i] == ink[static_cast<size_t>(best)] && std::abs(c - nominal) < std::abs(best - nominal)))
            best = c;
    }
    return best;
}

// Divides a box wider than one glyph into glyphs at the pitch (the box itself when it is one).
std::vector<tagRECT> Divided(const CRawImage& image, const tagRECT& box, const LinePitch& line) {
    const double spare = (W(box) - line.glyph) / line.pitch;
    const int pieces = spare >= 0.6 ? static_cast<int>(std::floor(spare + 0.4)) + 1 : 1;
    if (pieces < 2) return {box};
    // The glyphs' centres spread evenly over the box, one glyph width in from each end.
    const double step = (W(box) - line.glyph) / (pieces - 1);
    const std::vector<int> ink = ColumnInk(image, box);
    const int reach = std::max(1, static_cast<int>(line.pitch / 4));
    std::vector<tagRECT> out;
    int64_t from = box.left;
    for (int k = 1; k < pieces; ++k) {
        const int nominal = static_cast<int>(std::lround(line.glyph / 2 + (k - 0.5) * step));
        const int best = LeastInkColumn(ink, nominal, reach);
        if (best < 0 || box.left + best <= from) return {box};
        tagRECT piece = box;
        piece.left = from;
        piece.right = box.left + best;
        out.push_back(piece);
        from = piece.right + 1;
    }
    if (from >= box.right) return {box};
    tagRECT last = box;
    last.left = from;
    out.push_back(last);
    for (tagRECT& piece : out) piece = TrimmedToInk(image, piece);
    return out;
}

// The parabola q[0] + q[1] x + q[2] x^2 through the points (xs, ys) by least squares; false where
// its normal equations have no single solution (fewer than three distinct x's).
bool FitParabola(const std::vector<double>& xs, const std::vector<double>& ys, double q[3]) {
    double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
    for (size_t i = 0; i < xs.size(); ++i) {
        double power = 1;
        for (int k = 0; k < 5; ++k, power *= xs[i]) {
            s[k] += power;
            if (k < 3) t[k] += power * ys[i];
        }
    }
    const auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
    if (std::fabs(d) < 1e-9) return false;
    q[0] = det(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / d;
    q[1] = det(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d;
    q[2] = det(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d;
    return true;
}

// Whether a box holds one glyph: no wider than 1.3 glyphs (two glyphs run together are wider).
bool OneGlyph(const LinePitch& line, const tagRECT& b) { return W(b) <= 1.3 * line.glyph; }

// The centres of `count` cells along a line whose pitch changes steadily (a line seen at a slant
// along its length): each box's first glyph placed from the one before by whole pitches (a box
// wider than a glyph holds one more glyph a further pitch), the one-glyph boxes' centres fitted by
// a parabola over their places (least squares).  Empty where the places do not come to `count`,
// fewer than five one-glyph boxes are placed, or the fitted pitch falls under half the measured
// one anywhere along the line.
std::vector<double> FollowingCentres(int count, const LinePitch& line, const std::vector<tagRECT>& boxes) {
    std::vector<double> places, centres;
    int place = 0;
    double before = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const tagRECT& b = boxes[i];
        const double first = b.left + line.glyph / 2;
        if (i > 0) place += std::max(1, static_cast<int>(std::lround((first - before) / line.pitch)));
        before = first;
        if (OneGlyph(line, b)) {
            places.push_back(place);
            centres.push_back(Centre(b));
        }
        if (i + 1 == boxes.size())
            place += std::max(0, static_cast<int>(std::lround((W(b) - line.glyph) / line.pitch)));
    }
    if (place != count - 1 || places.size() < 5) return {};
    // The parabola of centre over place, the places taken about their mean.
    double mean = 0;
    for (const double p : places) mean += p;
    mean /= static_cast<double>(places.size());
    for (double& p : places) p -= mean;
    double q[3];
    if (!FitParabola(places, centres, q)) return {};
    std::vector<double> out;
    for (int k = 0; k < count; ++k) {
        const double x = k - mean;
        if (q[1] + 2 * q[2] * x < line.pitch / 2) return {};
        out.push_back(q[0] + (q[1] + q[2] * x) * x);
    }
    return out;
}

// The cells of a line cut at its pitch: `count` of them at the even pitch from `start`, or, where
// `centres` holds them, at the centres that follow the line (FollowingCentres).
struct Cells {
    int count = 0;
    double start = 0, pitch = 0;
    std::vector<double> centres;

    bool Follows() const { return !centres.empty(); }
    // The cell whose centre lies nearest column x (the first or the last beyond the line's ends).
    int Of(double x) const {
        if (!Follows()) return static_cast<int>(std::clamp<double>(std::lround((x - start) / pitch), 0, count - 1));
        const auto above = std::lower_bound(centres.begin(), centres.end(), x);
        if (above == centres.begin()) return 0;
        if (above == centres.end()) return static_cast<int>(centres.size()) - 1;
        const int k = static_cast<int>(above - centres.begin());
        return x - centres[static_cast<size_t>(k - 1)] < centres[static_cast<size_t>(k)] - x ? k - 1 : k;
    }
    double CentreOf(int k) const { return Follows() ? centres[static_cast<size_t>(k)] : start + k * pitch; }
    // A cell's own pitch: the distance to the next cell's centre (the last cell's from the one before).
    double PitchOf(int k) const {
        const size_t i = static_cast<size_t>(k);
        if (!Follows()) return pitch;
        return i + 1 < centres.size() ? centres[i + 1] - centres[i] : centres[i] - centres[i - 1];
    }
    // The border of cells k and k + 1.
    double Border(int k) const {
        const size_t i = static_cast<size_t>(k);
        return Follows() ? (centres[i] + centres[i + 1]) / 2 : start + (k + 0.5) * pitch;
    }
};

// The line's cells: the pitch that spans the boxes from the first glyph's centre (a glyph's width
// in from the first box's left) to the last's; where two one-glyph boxes fall into one cell of that
// grid (the pitch changing along the line), the cells follow the line (FollowingCentres) where it
// places its boxes.  Empty (no count) when the grid does not fit the line: when fewer than four in
// five of the boxes of one glyph have their centre within a quarter pitch of a cell's (a speck
// beyond the line's end, or a line of another count, stretches the grid).
Cells CellsOf(int count, const LinePitch& line, const std::vector<tagRECT>& boxes) {
    Cells cells;
    cells.count = count;
    cells.start = boxes.front().left + line.glyph / 2;
    const double end = boxes.back().right - line.glyph / 2;
    cells.pitch = (end - cells.start) / (count - 1);
    if (cells.pitch <= line.glyph / 2) return {};
    std::vector<int> taken(static_cast<size_t>(count), 0);
    bool shared = false;
    for (const tagRECT& b : boxes)
        if (OneGlyph(line, b) && taken[static_cast<size_t>(cells.Of(Centre(b)))]++ > 0) shared = true;
    if (shared) cells.centres = FollowingCentres(count, line, boxes);
    int singles = 0, fitting = 0;
    for (const tagRECT& b : boxes) {
        if (!OneGlyph(line, b)) continue;
        ++singles;
        const int k = cells.Of(Centre(b));
        fitting += std::fabs(Centre(b) - cells.CentreOf(k)) < cells.PitchOf(k) / 4;
    }
    if (singles == 0 || 5 * fitting < 4 * singles) return {};
    return cells;
}

// The pieces of a component's ink (`ink`, its columns and rows) cut at the borders of the cells it
// crosses by more than a quarter pitch on either side, each at the column with least ink within a
// quarter pitch of the border, and trimmed to their ink.
std::vector<tagRECT> CutAtBorders(const CRawImage& image, const Cells& cells, const tagRECT& ink) {
    const std::vector<int> columns = ColumnInk(image, ink);
    std::vector<tagRECT> pieces;
    int64_t from = ink.left;
    // Only the borders within the component's reach (cells k and k + 1 meet at border k).
    const int firstBorder = std::max(0, cells.Of(static_cast<double>(ink.left)) - 1);
    const int lastBorder = std::min(cells.count - 2, cells.Of(static_cast<double>(ink.right)) + 1);
    for (int k = firstBorder; k <= lastBorder; ++k) {
        const double here = cells.PitchOf(k);
        const double border = cells.Border(k);
        if (border <= from + here / 4 || border >= ink.right - here / 4) continue;
        const int reach = std::max(1, static_cast<int>(here / 4));
        const int nominal = static_cast<int>(std::lround(border)) - static_cast<int>(ink.left);
        const int best = LeastInkColumn(columns, nominal, reach);
        if (best < 0 || ink.left + best <= from) continue;
        pieces.push_back(TrimmedToInk(image, tagRECT{from, ink.top, ink.left + best, ink.bottom}));
        from = ink.left + best;
    }
    pieces.push_back(TrimmedToInk(image, tagRECT{from, ink.top, ink.right, ink.bottom}));
    return pieces;
}

// The ink of the line's connected components that the boxes hold (components the locator dropped
// as specks or noise stay dropped), gathered into the line's cells (CellsOf), a component crossing
// the border of two cells cut there (CutAtBorders).  Empty when the grid does not fit the line.
// Cells with no ink are left out.
std::vector<tagRECT> OnGrid(const CRawImage& image, int count, const LinePitch& line, const std::vector<tagRECT>& boxes) {
    if (count < 2 || boxes.empty()) return {};
    const Cells grid = CellsOf(count, line, boxes);
    if (grid.count == 0) return {};
    // The rows of the line: from the median top to the median bottom of its boxes, a sixth of their
    // height more on each side; ink of a neighbouring line reaching into the line image stays out.
    std::vector<double> tops, bottoms;
    for (const tagRECT& b : boxes) {
        tops.push_back(static_cast<double>(b.top));
        bottoms.push_back(static_cast<double>(b.bottom));
    }
    const double top = Median(tops), bottom = Median(bottoms), margin = (bottom - top) / 6;
    CLocateInfo found;
    CImageTool().GetConnectedComponent(found, image, tagRECT{0, 0, image.m_nWidth, image.m_nHeight}, false, 4);
    std::vector<tagRECT> cells(static_cast<size_t>(count), tagRECT{0, 0, 0, 0});
    for (const tagRECT& c : found.vecRect) {
        // The component's ink columns and rows (its box is one past its first column and row).
        tagRECT ink{c.left - 1, c.top - 1, c.right, c.bottom};
        if ((ink.top + ink.bottom) / 2.0 < top - margin || (ink.top + ink.bottom) / 2.0 > bottom + margin) continue;
        ink.top = std::max<int64_t>(ink.top, static_cast<int64_t>(std::floor(top - margin)));
        ink.bottom = std::min<int64_t>(ink.bottom, static_cast<int64_t>(std::ceil(bottom + margin)));
        if (ink.bottom <= ink.top) continue;
        if (std::none_of(boxes.begin(), boxes.end(), [&](const tagRECT& b) {
                return ink.left < b.right && b.left < ink.right && ink.top < b.bottom && b.top < ink.bottom;
            }))
            continue;
        for (const tagRECT& piece : CutAtBorders(image, grid, ink)) {
            tagRECT& cell = cells[static_cast<size_t>(grid.Of(Centre(piece)))];
            cell = W(cell) > 0 ? UnionRect(cell, piece) : piece;
        }
    }
    cells.erase(std::remove_if(cells.begin(), cells.end(), [](const tagRECT& r) { return W(r) <= 0; }), cells.end());
    return cells;
}

}  // namespace

tagRECT InkOf(const CRawImage& binary, const tagRECT& box) {
    const int64_t left = std::max<int64_t>(box.left, 0), right = std::min<int64_t>(box.right, binary.m_nWidth);
    const int64_t top = std::max<int64_t>(box.top, 0), bottom = std::min<int64_t>(box.bottom, binary.m_nHeight);
    int64_t x0 = right, x1 = left - 1, y0 = bottom, y1 = top - 1;
    for (int64_t y = top; y < bottom; ++y)
        for (int64_t x = left; x < right; ++x)
            if ((binary.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < x0) return tagRECT{0, 0, 0, 0};
    return tagRECT{x0, y0, x1 + 1, y1 + 1};
}

LinePitch MeasurePitch(const std::vector<tagRECT>& boxes) {
    LinePitch line;
    if (boxes.size() < 5) return line;
    std::vector<double> widths;
    for (const tagRECT& b : boxes) widths.push_back(W(b));
    const double typical = Median(widths);
    if (typical <= 0) return line;
    auto single = [&](const tagRECT& b) { return W(b) > 0 && W(b) <= 1.3 * typical; };
    std::vector<double> steps, glyphs;
    for (const tagRECT& b : boxes)
        if (single(b)) glyphs.push_back(W(b));
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
        const double step = Centre(boxes[i + 1]) - Centre(boxes[i]);
        if (single(boxes[i]) && single(boxes[i + 1]) && step >= typical / 2) steps.push_back(step);
    }
    if (steps.size() < 4 || 4 * steps.size() < boxes.size()) return line;
    line.pitch = Median(steps);
    line.glyph = std::min(Median(glyphs), line.pitch);
    return line;
}

bool FitBoxesToPitch(const CRawImage& binary, int count, std::vector<tagRECT>& boxes) {
    const int n = static_cast<int>(boxes.size());
    // Every character takes at least a column of the line.
    if (count <= 0 || n == count || binary.IsEmpty() || binary.m_nBitCount != 1 || count > binary.m_nWidth) return false;
    // A line lying aslant in its image by more than a glyph's height (a zone read before it is
    // straightened) is left alone: its boxes are no measure of where its characters stand, and the
    // reading of the straightened zone follows.
    if (boxes.size() >= 4) {
        std::vector<double> heights, head, tail;
        for (const tagRECT& b : boxes) heights.push_back(static_cast<double>(b.bottom - b.top));
        const size_t quarter = boxes.size() / 4;
        for (size_t i = 0; i < quarter; ++i) {
            head.push_back((boxes[i].top + boxes[i].bottom) / 2.0);
            tail.push_back((boxes[boxes.size() - 1 - i].top + boxes[boxes.size() - 1 - i].bottom) / 2.0);
        }
        if (std::fabs(Median(head) - Median(tail)) > Median(heights)) return false;
    }
    const LinePitch line = MeasurePitch(boxes);
    if (line.pitch <= 0 || line.glyph <= 0 || count < 2) return false;
    // The pitch at which count characters span the boxes must be the one measured between them: a
    // line of another count (a zone of another layout) or with a speck beyond its end is left alone.
    const double spanned = (boxes.back().right - boxes.front().left - line.glyph) / (count - 1);
    if (std::fabs(spanned - line.pitch) > 0.1 * line.pitch) return false;
    std::vector<tagRECT> grid = OnGrid(binary, count, line, boxes);
    if (!grid.empty() && std::abs(static_cast<int>(grid.size()) - count) < std::abs(n - count)) {
        boxes = std::move(grid);
        return true;
    }
    std::vector<tagRECT> cut;
    for (const tagRECT& box : boxes) {
        const std::vector<tagRECT> pieces = Divided(binary, box, line);
        cut.insert(cut.end(), pieces.begin(), pieces.end());
    }
    const double joinable = std::min(1.15 * line.glyph, line.pitch);
    for (;;) {
        size_t best = cut.size();
        int narrowest = 0;
        for (size_t i = 0; i + 1 < cut.size(); ++i) {
            const int width = W(UnionRect(cut[i], cut[i + 1]));
            if (width <= joinable && (best == cut.size() || width < narrowest)) {
                best = i;
                narrowest = width;
            }
        }
        if (best == cut.size()) break;
        cut[best] = UnionRect(cut[best], cut[best + 1]);
        cut.erase(cut.begin() + static_cast<long>(best) + 1);
    }
    if (std::abs(static_cast<int>(cut.size()) - count) >= std::abs(n - count)) return false;
    boxes = std::move(cut);
    return true;
}

namespace {

// A box's ink as runs of rows [first, end) with ink, apart from each other by rows without.
std::vector<std::pair<int64_t, int64_t>> InkRuns(const CRawImage& image, const tagRECT& box) {
    std::vector<std::pair<int64_t, int64_t>> runs;
    const int64_t left = std::max<int64_t>(box.left, 0), right = std::min<int64_t>(box.right, image.m_nWidth);
    const int64_t top = std::max<int64_t>(box.top, 0), bottom = std::min<int64_t>(box.bottom, image.m_nHeight);
    bool open = false;
    for (int64_t y = top; y < bottom; ++y) {
        bool ink = false;
        for (int64_t x = left; x < right && !ink; ++x) ink = Black(image, x, y);
        if (ink && !open) runs.emplace_back(y, y + 1);
        if (ink) runs.back().second = y + 1;
        open = ink;
    }
    return runs;
}

// The straight line at0 + slope * x through the points `use` of (xs, ys) by least squares; the
// determinant of its normal equations is returned (0 where the x's do not vary: the slope 0 then).
double FitStraightLine(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<size_t>& use,
                       double& slope, double& at0) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i : use) {
        sx += xs[i];
        sy += ys[i];
        sxx += xs[i] * xs[i];
        sxy += xs[i] * ys[i];
    }
    const double n = static_cast<double>(use.size()), d = n * sxx - sx * sx;
    slope = d != 0 ? (n * sxy - sx * sy) / d : 0;
    at0 = (sy - slope * sx) / n;
    return d;
}

}  // namespace

namespace {

// A line's course through the boxes whose ink is one run of rows (at least five, half of the
// boxes): their centres' straight line by least squares, fitted again without the fifth that lies
// furthest from the first fit (a box of a lower-case speck or of a tall bracket); their median
// height and the margins the boxes keep above and below their ink.
struct LineCourse {
    std::vector<std::vector<std::pair<int64_t, int64_t>>> runs;  // each box's runs (InkRuns)
    std::vector<double> heights;                                 // the one-run boxes' ink heights
    double slope = 0, at0 = 0, height = 0, marginAbove = 0, marginBelow = 0;
    double CentreAt(const tagRECT& b) const { return at0 + slope * Centre(b); }
};

bool FitLineCourse(const CRawImage& binary, const std::vector<tagRECT>& boxes, LineCourse& course) {
    if (binary.IsEmpty() || binary.m_nBitCount != 1 || boxes.size() < 5) return false;
    std::vector<double> xs, ys, above, below;
    for (const tagRECT& b : boxes) {
        course.runs.push_back(InkRuns(binary, b));
        if (course.runs.back().size() != 1) continue;
        const auto& r = course.runs.back().front();
        xs.push_back(Centre(b));
        ys.push_back((static_cast<double>(r.first) + static_cast<double>(r.second)) / 2);
        course.heights.push_back(static_cast<double>(r.second - r.first));
        above.push_back(static_cast<double>(r.first - b.top));
        below.push_back(static_cast<double>(b.bottom - r.second));
    }
    if (xs.size() < 5 || 2 * xs.size() < boxes.size()) return false;
    course.height = Median(course.heights);
    if (course.height <= 0) return false;
    std::vector<size_t> use(xs.size());
    for (size_t i = 0; i < use.size(); ++i) use[i] = i;
    double& slope = course.slope;
    double& at0 = course.at0;
    FitStraightLine(xs, ys, use, slope, at0);
    std::sort(use.begin(), use.end(), [&](size_t a, size_t b) {
        return std::fabs(ys[a] - (at0 + slope * xs[a])) < std::fabs(ys[b] - (at0 + slope * xs[b]));
    });
    use.resize(use.size() - use.size() / 5);
    FitStraightLine(xs, ys, use, slope, at0);
    course.marginAbove = Median(above);
    course.marginBelow = Median(below);
    return true;
}

// Rows first .. end - 1 of ink with the margins the line's boxes keep around theirs, within box.
tagRECT WithLineMargins(tagRECT box, int64_t first, int64_t end, const LineCourse& course) {
    box.top = std::max<int64_t>(box.top, first - static_cast<int64_t>(std::lround(course.marginAbove)));
    box.bottom = std::min<int64_t>(box.bottom, end + static_cast<int64_t>(std::lround(course.marginBelow)));
    return box;
}

double GlyphsHeight(std::vector<double> heights);

// Every letter and digit stands the glyphs' height: a box whose ink is under two thirds of it
// holds part of its glyph (a filler stands about two thirds).
constexpr double kShortOfGlyphs = 2.0 / 3;

}  // namespace

bool KeepToLineRows(const CRawImage& binary, std::vector<tagRECT>& boxes) {
    LineCourse course;
    if (!FitLineCourse(binary, boxes, course)) return false;
    bool changed = false;
    for (size_t k = 0; k < boxes.size(); ++k) {
        if (course.runs[k].size() < 2) continue;
        const double centre = course.CentreAt(boxes[k]);
        const double from = centre - 0.75 * course.height, to = centre + 0.75 * course.height;
        int64_t first = -1, end = -1;
        for (const auto& r : course.runs[k]) {
            if (static_cast<double>(r.second) <= from || static_cast<double>(r.first) >= to) continue;
            if (first < 0) first = r.first;
            end = r.second;
        }
        if (first < 0) continue;
        const tagRECT kept = WithLineMargins(boxes[k], first, end, course);
        if (kept.top == boxes[k].top && kept.bottom == boxes[k].bottom) continue;
        boxes[k] = kept;
        changed = true;
    }
    return changed;
}

std::vector<tagRECT> TallBoxesKeptToLine(const CRawImage& binary, const std::vector<tagRECT>& boxes) {
    std::vector<tagRECT> kept(boxes.size(), tagRECT{0, 0, 0, 0});
    LineCourse course;
    if (!FitLineCourse(binary, boxes, course)) return kept;
    const double glyphs = GlyphsHeight(course.heights);
    for (size_t j = 0; j < boxes.size(); ++j) {
        if (course.runs[j].size() != 1) continue;
        const auto& r = course.runs[j].front();
        if (static_cast<double>(r.second - r.first) <= 1.25 * glyphs) continue;
        const double centre = course.CentreAt(boxes[j]);
        tagRECT rows = boxes[j];
        rows.top = std::max<int64_t>(r.first, std::lround(centre - glyphs / 2));
        rows.bottom = std::min<int64_t>(r.second, std::lround(centre + glyphs / 2));
        if (rows.top >= rows.bottom) continue;
        const tagRECT ink = InkOf(binary, rows);
        if (W(ink) <= 0) continue;
        kept[j] = WithLineMargins(boxes[j], ink.top, ink.bottom, course);
        kept[j].left = ink.left;
        kept[j].right = ink.right;
    }
    return kept;
}

std::vector<tagRECT> ShortBoxesToLineRows(const CRawImage& binary, const std::vector<tagRECT>& boxes) {
    std::vector<tagRECT> rows(boxes.size(), tagRECT{0, 0, 0, 0});
    LineCourse course;
    if (!FitLineCourse(binary, boxes, course)) return rows;
    const double glyphs = GlyphsHeight(course.heights);
    for (size_t j = 0; j < boxes.size(); ++j) {
        if (course.runs[j].size() != 1) continue;
        const auto& r = course.runs[j].front();
        if (static_cast<double>(r.second - r.first) >= kShortOfGlyphs * glyphs) continue;
        const double centre = course.CentreAt(boxes[j]);
        tagRECT look = boxes[j];
        look.top = std::max<int64_t>(0, std::min<int64_t>(look.top, std::lround(centre - glyphs / 2 - course.marginAbove)));
        look.bottom = std::min<int64_t>(binary.m_nHeight,
                                        std::max<int64_t>(look.bottom, std::lround(centre + glyphs / 2 + course.marginBelow)));
        if (look.top < look.bottom && look.left < look.right) rows[j] = look;
    }
    return rows;
}

namespace {

// A filler stands about two thirds of a glyph's height: a box's ink under this share of the
// glyphs' height is a filler's.
constexpr double kFillerShare = 0.8;
// A speck beside a filler holds a few pixels; a filler a thin stroke broke falls into pieces of
// a third of its ink or more.  Pieces under this share of the largest's ink are specks.
constexpr double kSpeckShare = 1.0 / 6;
// A filler is centred on the line as the glyphs are: its centre lies within this share of the
// glyphs' height of the line's centre (a glyph's hook or bar left alone lies a third off).
constexpr double kFillerOffCentre = 0.15;

// An 8-connected piece of a box's ink: its pixels and its ink's columns and rows.
struct InkPiece {
    int ink = 0;
    tagRECT box{0, 0, 0, 0};
    double Height() const { return static_cast<double>(box.bottom - box.top); }
};

// The ink of a box (clipped to the image) in 8-connected pieces, the most ink first.
std::vector<InkPiece> InkPieces(const CRawImage& image, const tagRECT& box) {
    const int64_t left = std::max<int64_t>(box.left, 0), right = std::min<int64_t>(box.right, image.m_nWidth);
    const int64_t top = std::max<int64_t>(box.top, 0), bottom = std::min<int64_t>(box.bottom, image.m_nHeight);
    std::vector<InkPiece> pieces;
    if (right <= left || bottom <= top) return pieces;
    const int64_t w = right - left;
    std::vector<char> seen(static_cast<size_t>(w * (bottom - top)), 0);
    std::vector<std::pair<int64_t, int64_t>> stack;
    for (int64_t y = top; y < bottom; ++y)
        for (int64_t x = left; x < right; ++x) {
            if (seen[static_cast<size_t>((y - top) * w + (x - left))] || !Black(image, x, y)) continue;
            InkPiece piece;
            piece.box = tagRECT{x, y, x + 1, y + 1};
            seen[static_cast<size_t>((y - top) * w + (x - left))] = 1;
            stack.emplace_back(x, y);
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++piece.ink;
                piece.box = UnionRect(piece.box, tagRECT{px, py, px + 1, py + 1});
                for (int64_t ny = std::max(py - 1, top); ny <= std::min(py + 1, bottom - 1); ++ny)
                    for (int64_t nx = std::max(px - 1, left); nx <= std::min(px + 1, right - 1); ++nx) {
                        char& s = seen[static_cast<size_t>((ny - top) * w + (nx - left))];
                        if (s || !Black(image, nx, ny)) continue;
                        s = 1;
                        stack.emplace_back(nx, ny);
                    }
            }
            pieces.push_back(piece);
        }
    std::sort(pieces.begin(), pieces.end(), [](const InkPiece& a, const InkPiece& b) { return a.ink > b.ink; });
    return pieces;
}

// The glyphs' height among a line's box heights: what one box in eight reaches (a line of names
// or of an empty field holds more fillers than glyphs, and a filler stands two thirds of a
// glyph's height).  `heights` is not empty.
double GlyphsHeight(std::vector<double> heights) {
    const size_t kth = heights.size() - 1 - heights.size() / 8;
    std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(kth), heights.end());
    return heights[kth];
}

}  // namespace

bool DropSpecksOffGlyphs(const CRawImage& binary, std::vector<tagRECT>& boxes) {
    if (binary.IsEmpty() || binary.m_nBitCount != 1 || boxes.size() < 5) return false;
    std::vector<std::vector<InkPiece>> pieces;
    std::vector<double> heights, centres;
    for (const tagRECT& b : boxes) {
        pieces.push_back(InkPieces(binary, b));
        const InkPiece* most = pieces.back().empty() ? nullptr : &pieces.back().front();
        heights.push_back(most ? most->Height() : 0);
        centres.push_back(most ? (most->box.top + most->box.bottom) / 2.0 : -1);
    }
    const double glyph = GlyphsHeight(heights);
    if (glyph <= 0) return false;
    bool changed = false;
    for (size_t k = 0; k < boxes.size(); ++k) {
        const std::vector<InkPiece>& own = pieces[k];
        if (own.size() < 2) continue;
        // The line's centre here: the median centre of the box and its three neighbours either
        // side (fillers and glyphs are centred alike; a line aslant moves it along).
        std::vector<double> near;
        for (size_t j = k >= 3 ? k - 3 : 0; j < std::min(boxes.size(), k + 4); ++j)
            if (centres[j] >= 0) near.push_back(centres[j]);
        const double centre = Median(near);
        const double from = centre - 0.6 * glyph, to = centre + 0.6 * glyph;
        // Pieces of which half or more lie beyond the line's glyph rows are no part of its glyph.
        std::vector<const InkPiece*> kept;
        for (const InkPiece& p : own) {
            const double inside = std::min<double>(p.box.bottom, to) - std::max<double>(p.box.top, from);
            if (2 * inside > p.Height()) kept.push_back(&p);
        }
        if (kept.empty()) continue;
        // Where the body stands as a filler does, no taller than one and on the line's centre, its
        // small pieces are specks a shade's edge left round it (every other glyph stands the
        // line's full height, and a filler a thin stroke broke falls into large pieces).  A
        // glyph's part a faint stroke left alone (a J's hook under the crumbs of its stem) sits
        // off the centre.
        const InkPiece& body = **std::max_element(kept.begin(), kept.end(),
                                                   [](const InkPiece* a, const InkPiece* b) { return a->ink < b->ink; });
        const double bodyCentre = (body.box.top + body.box.bottom) / 2.0;
        if (body.Height() < kFillerShare * glyph && std::fabs(bodyCentre - centre) <= kFillerOffCentre * glyph)
            kept.erase(std::remove_if(kept.begin(), kept.end(),
                                      [&](const InkPiece* p) { return p != &body && p->ink < kSpeckShare * body.ink; }),
                       kept.end());
        if (kept.size() == own.size()) continue;
        tagRECT ink = own.front().box, rest = kept.front()->box;
        for (const InkPiece& p : own) ink = UnionRect(ink, p.box);
        for (const InkPiece* p : kept) rest = UnionRect(rest, p->box);
        if (rest.left == ink.left && rest.top == ink.top && rest.right == ink.right && rest.bottom == ink.bottom) continue;
        // The box keeps the margin it had round its ink.
        tagRECT& b = boxes[k];
        b = tagRECT{rest.left - (ink.left - b.left), rest.top - (ink.top - b.top), rest.right + (b.right - ink.right),
                    rest.bottom + (b.bottom - ink.bottom)};
        changed = true;
    }
    return changed;
}

bool DropBandCrossingEnds(const CRawImage& binary, int count, std::vector<tagRECT>& boxes) {
    if (binary.IsEmpty() || boxes.size() < 5) return false;
    std::vector<double> heights, widths;
    for (const tagRECT& b : boxes) {
        heights.push_back(static_cast<double>(b.bottom - b.top));
        widths.push_back(static_cast<double>(W(b)));
    }
    const double height = Median(heights), width = Median(widths);
    const int64_t last = binary.m_nHeight - 1;
    auto spans = [&](const tagRECT& b) {
        return b.top <= 1 && b.bottom >= last - 1 && static_cast<double>(W(b)) <= 1.15 * width;
    };
    // A mark that crosses the band at the image's own side is cut off by it: no whole glyph of
    // the line, which stands inside the cut's margin.  Where the line holds more boxes than
    // characters one of its ends must go, and such a mark goes rather than the last glyph.
    auto surplus = [&] { return count > 0 && boxes.size() > static_cast<size_t>(count); };
    auto crosses = [&](const tagRECT& b, bool atSide) {
        if (!spans(b)) return false;
        return static_cast<double>(b.bottom - b.top) > 4 * height / 3 || (atSide && surplus());
    };
    bool dropped = false;
    const auto atLeftSide = [&](const tagRECT& b) { return TrimmedToInk(binary, b).left <= 1; };
    const auto atRightSide = [&](const tagRECT& b) { return TrimmedToInk(binary, b).right >= binary.m_nWidth - 1; };
    // Before a line of a box too many, a mark at the image's left side a third taller than the
    // glyphs and running to the image's top or foot goes however wide: a page's edge and its
    // shadow boxed wider than a glyph read as the line's first character and pushed the last out
    // (a line of a box too many loses its last where nothing drops another).
    const auto edgeBefore = [&](const tagRECT& b) {
        return surplus() && (b.top <= 1 || b.bottom >= last - 1) &&
               static_cast<double>(b.bottom - b.top) > 4 * height / 3 && atLeftSide(b);
    };
    while (boxes.size() >= 5 && (crosses(boxes.front(), atLeftSide(boxes.front())) || edgeBefore(boxes.front()))) {
        boxes.erase(boxes.begin());
        dropped = true;
    }
    while (boxes.size() >= 5 && crosses(boxes.back(), atRightSide(boxes.back()))) {
        boxes.pop_back();
        dropped = true;
    }
    return dropped;
}

bool DropOffPitchStart(int count, std::vector<tagRECT>& boxes) {
    if (count < 5 || boxes.size() != static_cast<size_t>(count) + 1) return false;
    const std::vector<tagRECT> rest(boxes.begin() + 1, boxes.end());
    // A first box flatter than any character of the zone stands (a filler, the shortest, two
    // thirds of the glyphs' height): a rule or a speck before the line, whatever the pitch says.
    std::vector<double> heights;
    for (const tagRECT& r : rest) heights.push_back(static_cast<double>(r.bottom - r.top));
    if (5.0 * static_cast<double>(boxes.front().bottom - boxes.front().top) < 2 * GlyphsHeight(heights)) {
        boxes.erase(boxes.begin());
        return true;
    }
    const LinePitch line = MeasurePitch(rest);
    if (line.pitch <= 0 || line.glyph <= 0) return false;
    // The rest's glyphs one to a box: their centres over their places by least squares, a
    // parabola (a line photographed at a slant along its length, its perspective not quite
    // undone, changes its pitch steadily along it: 25 pixels at its start, 31 at its end), its
    // mean pitch the one measured between them and its pitch changing by a quarter at most.
    std::vector<double> places, centres;
    for (size_t k = 0; k < rest.size(); ++k) {
        if (!OneGlyph(line, rest[k])) return false;
        places.push_back(static_cast<double>(k));
        centres.push_back(Centre(rest[k]));
    }
    double q[3];
    if (!FitParabola(places, centres, q)) return false;
    const auto placed = [&q](double k) { return q[0] + (q[1] + q[2] * k) * k; };
    const double last = static_cast<double>(rest.size() - 1), pitch = (placed(last) - placed(0)) / last;
    const double firstPitch = q[1] - q[2], lastPitch = q[1] + q[2] * (2 * last + 1);
    if (std::fabs(pitch - line.pitch) > 0.05 * line.pitch || std::fabs(lastPitch - firstPitch) > pitch / 4) return false;
    // The furthest any of them stands off its place: what the glyphs' own offsets in their places
    // and the cut leave.  The first box stands off its place (one pitch before the rest's first)
    // twice as far as that and more (a glyph of the line stands as its neighbours do, the line
    // carried a place past them; a box's centre takes up to a pixel from either side): no glyph
    // of the line.
    double spread = 0;
    for (size_t k = 0; k < rest.size(); ++k)
        spread = std::max(spread, std::fabs(Centre(rest[k]) - placed(static_cast<double>(k))));
    const double off = std::fabs(Centre(boxes.front()) - placed(-1));
    if (spread >= pitch / 4 || off <= 2 * std::max(spread, 1.0)) return false;
    boxes.erase(boxes.begin());
    return true;
}

}  // namespace fixedpitch
}  // namespace libRURuzuKernal
