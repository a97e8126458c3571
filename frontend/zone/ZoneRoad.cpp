// The zone road's Locate, Rectify and scoring stages (ZoneRoad.h).
#include "frontend/zone/ZoneRoad.h"

#include "imagelib/ImageProcessor.h"
#include "kernel/flow/ImageTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace frontend {

MeasuredLines MeasureLines(CRawImage& binary, bool accurate) {
    MeasuredLines out;
    const libRURuzuKernal::CImageTool tool;
    std::vector<tagRECT> boxes;
    tool.GetConnectedComponentEx(binary, tagRECT{0, 0, 0, 0}, boxes, 0);
    if (accurate) tool.GetAccurentVecPos(binary, boxes);
    tool.CalWordLinePos(binary, boxes, out.lines);
    std::vector<std::vector<tagRECT>> perLine;
    for (tagRECT& line : out.lines) {
        tool.CalCurTextLine(line, boxes, perLine);
        out.counts.push_back(perLine.empty() ? 0 : perLine.back().size());
    }
    return out;
}

tagRECT UnionOfLines(const std::vector<tagRECT>& lines, const std::vector<size_t>& which) {
    tagRECT out = lines[which.front()];
    for (size_t i : which) {
        const tagRECT& r = lines[i];
        out.left = std::min(out.left, r.left);
        out.top = std::min(out.top, r.top);
        out.right = std::max(out.right, r.right);
        out.bottom = std::max(out.bottom, r.bottom);
    }
    return out;
}

std::vector<ZoneCandidate> LocateZones(const CRawImage& image) { return FindPhotoZones(image); }

bool FitsLayout(const ZoneCandidate& candidate, const ZoneLayout& layout) {
    if (candidate.lines != layout.lines) return false;
    switch (layout.length) {
        case 44: return (candidate.layouts & kFitsTwoOf44) != 0;
        case 36: return (candidate.layouts & kFitsTwoOf36) != 0;
        default: return (candidate.layouts & kFitsThreeOf30) != 0;
    }
}

namespace {

// Of more lines than wanted, the run of `wanted` consecutive ones whose heights and distances
// agree best (a zone's lines are alike and evenly spaced; other print kept beside them is not),
// the later run on a tie.
std::vector<size_t> AlikeRun(const MeasuredLines& measured, const std::vector<size_t>& kept, size_t wanted) {
    size_t best = 0;
    int64_t bestSpread = -1;
    for (size_t first = 0; first + wanted <= kept.size(); ++first) {
        int64_t minHeight = INT64_MAX, maxHeight = 0, minStep = INT64_MAX, maxStep = 0;
        for (size_t k = first; k < first + wanted; ++k) {
            const tagRECT& r = measured.lines[kept[k]];
            minHeight = std::min<int64_t>(minHeight, r.bottom - r.top);
            maxHeight = std::max<int64_t>(maxHeight, r.bottom - r.top);
            if (k == first) continue;
            const int64_t step = r.top - measured.lines[kept[k - 1]].top;
            minStep = std::min(minStep, step);
            maxStep = std::max(maxStep, step);
        }
        int64_t spread = maxHeight - minHeight;
        if (wanted > 1) {
            spread += maxStep - minStep;
            if (maxStep > 2 * maxHeight + 2) spread += 1000000;  // lines that far apart are no zone
        }
        if (bestSpread < 0 || spread <= bestSpread) {
            bestSpread = spread;
            best = first;
        }
    }
    return std::vector<size_t>(kept.begin() + static_cast<std::ptrdiff_t>(best),
                               kept.begin() + static_cast<std::ptrdiff_t>(best + wanted));
}

// A line's ink seen down its rows in a binary cut: the runs of columns holding ink (two pixels or
// more of its rows), left to right, each with the rows its ink spans; and the line's glyphs
// measured on them (the median distance of neighbouring runs' centres within three tenths of the
// cut's pitch, the median height and width of runs a glyph wide).
struct InkRun {
    int64_t left = 0, right = 0, top = 0, bottom = 0;
    double Centre() const { return 0.5 * static_cast<double>(left + right); }
    double Width() const { return static_cast<double>(right - left + 1); }
    double Height() const { return static_cast<double>(bottom - top + 1); }
};

double Median(std::vector<double> values, double none) {
    if (values.empty()) return none;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

struct LineInk {
    tagRECT line{0, 0, 0, 0};  // the line measured, its ends brought to its glyphs
    std::vector<InkRun> runs;
    double pitch = 0, height = 0, width = 0;

    // Whether runs[at], at the line's end on the side `step` leads away from (-1 its left, 1 its
    // right), is a glyph of the line against the run next to it inwards: no speck (a third of the
    // glyphs' height), and either a piece of the next run's glyph (the two together no wider than a
    // glyph) or a glyph of its own, its centre a pitch from that glyph's (the next run's first
    // glyph where the run holds glyphs run together) within a fifth of a pitch.  A run wider than
    // a glyph by three tenths holds glyphs run together: no lone mark.
    bool GlyphAt(size_t at, int step) const {
        const InkRun& outer = runs[at];
        if (outer.Width() > 1.3 * width) return true;
        if (outer.Height() < height / 3) return false;
        const size_t in = step < 0 ? at + 1 : at - 1;
        if (in >= runs.size()) return true;
        const InkRun& next = runs[in];
        if (std::max(outer.right, next.right) - std::min(outer.left, next.left) + 1 <= 1.15 * width) return true;
        const double centre = next.Width() <= 1.3 * width ? next.Centre()
                              : step < 0                 ? static_cast<double>(next.left) + width / 2
                                                         : static_cast<double>(next.right) - width / 2;
        return std::fabs(std::fabs(centre - outer.Centre()) - pitch) <= pitch / 5;
    }
    // The run holding column x, or the first past it the way `step` leads; runs.size() for none.
    size_t RunFrom(int64_t x, int step) const {
        for (size_t k = 0; k < runs.size(); ++k) {
            const size_t i = step > 0 ? k : runs.size() - 1 - k;
            if (step > 0 ? runs[i].right >= x : runs[i].left <= x) return i;
        }
        return runs.size();
    }
    // From the others' reach at column `from` outwards (`step`): the first column of paper past
    // the line's glyphs there (up to a pitch, until a quarter of a pitch of paper); `from` less a
    // step where none lies there.
    int64_t Reach(int64_t from, int step) const {
        int64_t last = from - step;
        for (size_t i = RunFrom(from, step); i < runs.size(); i = step > 0 ? i + 1 : i - 1) {
            const InkRun& run = runs[i];
            const int64_t nearSide = step > 0 ? std::max(run.left, from) : std::min(run.right, from);
            const int64_t farSide = step > 0 ? run.right : run.left;
            if (std::abs(nearSide - last) > kZoneRoad.cutPitch / 4 + 1 || std::abs(nearSide - from) >= kZoneRoad.cutPitch) break;
            if (!GlyphAt(i, step)) break;
            last = step > 0 ? std::min(farSide, from + kZoneRoad.cutPitch - 1) : std::max(farSide, from - kZoneRoad.cutPitch + 1);
        }
        return last + step;
    }
};

// The line's ink runs and glyphs; its measured ends brought in past runs at either end that are
// no glyph of it (each end's runs within a pitch of it).
LineInk LineInkOf(const CRawImage& binary, const tagRECT& line) {
    LineInk ink;
    ink.line = line;
    const int64_t bottom = std::min<int64_t>(line.bottom, binary.m_nHeight - 1);
    bool open = false;
    for (int64_t x = 0; x < binary.m_nWidth; ++x) {
        int black = 0;
        int64_t top = -1, low = -1;
        for (int64_t y = std::max<int64_t>(line.top, 0); y <= bottom; ++y) {
            bool b = false;
            binary.GetBincolor(static_cast<int>(x), static_cast<int>(y), &b);
            if (!b) continue;
            ++black;
            if (top < 0) top = y;
            low = y;
        }
        if (black < 2) {
            open = false;
            continue;
        }
        if (!open) ink.runs.push_back(InkRun{x, x, top, low});
        InkRun& run = ink.runs.back();
        run.right = x;
        run.top = std::min(run.top, top);
        run.bottom = std::max(run.bottom, low);
        open = true;
    }
    const double p = kZoneRoad.cutPitch;
    std::vector<double> steps, heights, widths;
    for (size_t i = 0; i < ink.runs.size(); ++i) {
        const InkRun& run = ink.runs[i];
        if (run.Width() >= 0.25 * p && run.Width() <= 1.2 * p) {
            heights.push_back(run.Height());
            widths.push_back(run.Width());
        }
        const double step = i > 0 ? run.Centre() - ink.runs[i - 1].Centre() : 0;
        if (step >= 0.7 * p && step <= 1.3 * p) steps.push_back(step);
    }
    ink.pitch = Median(steps, p);
    ink.height = Median(heights, 0);
    ink.width = Median(widths, 0.6 * p);
    for (const int step : {1, -1}) {
        const int64_t end = step > 0 ? line.left : line.right;
        for (size_t i = ink.RunFrom(end, step); i < ink.runs.size(); i = step > 0 ? i + 1 : i - 1) {
            const int64_t nearSide = step > 0 ? ink.runs[i].left : ink.runs[i].right;
            if (std::abs(nearSide - end) > ink.pitch || ink.GlyphAt(i, -step)) break;
            const size_t in = step > 0 ? i + 1 : i - 1;
            if (in >= ink.runs.size()) break;
            (step > 0 ? ink.line.left : ink.line.right) = step > 0 ? ink.runs[in].left : ink.runs[in].right;
        }
    }
    return ink;
}

// The rows of the zone's lines where the first cut shows them only in part: as many lines as the
// candidate's, alike and evenly spaced, each holding kZoneRoad.rowsOnlyShare of its characters or
// more; the zone spans their rows, five pixels more each way, and the ink located along them.
bool MeasuredRows(const MeasuredLines& measured, const ZoneCandidate& candidate, const CRawImage& cut, tagRECT& zone) {
    const size_t wanted = static_cast<size_t>(candidate.lines);
    const double least = kZoneRoad.rowsOnlyShare * candidate.characters;
    std::vector<size_t> kept;
    for (size_t i = 0; i < measured.lines.size(); ++i)
        if (static_cast<double>(measured.counts[i]) >= least) kept.push_back(i);
    if (kept.size() < wanted) return false;
    if (kept.size() > wanted) kept = AlikeRun(measured, kept, wanted);
    int64_t lowest = INT64_MAX, highest = 0;
    for (size_t i : kept) {
        const int64_t height = measured.lines[i].bottom - measured.lines[i].top;
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }
    // Alike: no line a half again as tall as another, nor two lines more than two heights apart.
    for (size_t k = 1; k < kept.size(); ++k)
        if (measured.lines[kept[k]].top - measured.lines[kept[k - 1]].bottom > 2 * highest) return false;
    if (2 * highest > 3 * lowest) return false;
    const tagRECT rows = UnionOfLines(measured.lines, kept);
    // Along the lines, the ink located and a pitch each way: marks beside the zone the
    // locator's margin takes in are left out.
    const int64_t located = static_cast<int64_t>((kZoneMarginAlong - 1.0) * kZoneRoad.cutPitch);
    zone = tagRECT{located, std::max<int64_t>(rows.top - 5, 0), cut.m_nWidth - 1 - located,
                   std::min<int64_t>(rows.bottom + 5, cut.m_nHeight - 1)};
    return zone.left < zone.right && zone.top < zone.bottom;
}

// How many characters a line fewer than the layout its count fits prints a candidate counts (a
// line of 44 counted 42 or 43, of 36 counted 34 or 35, of 30 counted 28 or 29); 0 for none.
int ShortBy(const ZoneCandidate& candidate) {
    const int length = candidate.lines == 3                                                         ? 30
                       : (candidate.layouts & kFitsTwoOf44) && candidate.characters > kZoneRoad.fits36To ? 44
                       : (candidate.layouts & kFitsTwoOf36)                                         ? 36
                                                                                                    : 0;
    return std::max(0, length - candidate.characters);
}

// How many characters a line fewer than the longest layout its count fits prints a candidate
// counts: ShortBy, but for a count that fits both layouts of two lines (40 or 41: a line of 44
// that lost its first glyphs, or one of 36 with marks counted beside it) the shortfall of 44.
// What a cut widened by its shortfall is widened by: the wider cut is read only where the lines
// read say a line is short, and kept only where it reads whole.
int ShortfallOf(const ZoneCandidate& candidate) {
    if (candidate.lines == 2 && (candidate.layouts & kFitsTwoOf44)) return std::max(0, 44 - candidate.characters);
    return ShortBy(candidate);
}

// Whether a candidate counts short (ShortBy): its corners, a margin past the characters counted,
// may cut through a character the locator did not count.
bool CountedShort(const ZoneCandidate& candidate) { return ShortBy(candidate) > 0; }

// The zone's lines measured on a first cut of the candidate (8 bits, at the cut pitch, its lines
// level): the union of the text lines that run across most of it with the components of most of
// a line's characters, five pixels wider each way.  The candidate's corners come from marks found
// at a working resolution, with a margin; measured at the templates' pitch the lines' ink shows
// where they begin and end to a pixel, and which of the marks at their ends belong to them.  False
// when fewer lines than the candidate's are found.  ZoneFit::kRows measures only where they are:
// the rows of the lines found in part (MeasuredRows).
bool MeasuredZone(const CRawImage& cut, const ZoneCandidate& candidate, ZoneFit fit, tagRECT& zone) {
    CRawImage grey = cut, binary;
    TakeImageAttributes(grey, binary);
    if (!grey.GrayToBinary(&binary, 8) || binary.IsEmpty()) return false;
    const MeasuredLines measured = MeasureLines(binary);
    const size_t wanted = static_cast<size_t>(candidate.lines);
    const size_t minCount = static_cast<size_t>(candidate.characters) * 6 / 10;
    std::vector<size_t> kept;
    for (size_t i = 0; i < measured.lines.size(); ++i) {
        const tagRECT& r = measured.lines[i];
        if (measured.counts[i] > minCount && (r.right - r.left) > cut.m_nWidth / 2) kept.push_back(i);
    }
    if (kept.size() < wanted) return fit == ZoneFit::kRows && MeasuredRows(measured, candidate, cut, zone);
    if (fit == ZoneFit::kRows) return false;
    if (kept.size() > wanted) kept = AlikeRun(measured, kept, wanted);
    zone = UnionOfLines(measured.lines, kept);
    // The lines measured must hold the ink located, give or take a character at either end: a
    // binarisation that lost part of the lines (a dark ground over half of them) measures nothing.
    // A cut widened by the candidate's shortfall holds that many pitches more at either side.
    const int located = static_cast<int>(kZoneMarginAlong * kZoneRoad.cutPitch);
    const int slack = (fit == ZoneFit::kLinesWidenedByShortfall ? 1 + ShortfallOf(candidate) : 1) * kZoneRoad.cutPitch;
    if (zone.left > located + slack || zone.right < cut.m_nWidth - located - slack) return false;
    // Each line's ends are glyphs of it: a mark printed beside its first or last glyph that its
    // measure took in (a speck, a stroke off its pitch) is left out of it.
    std::vector<LineInk> inks;
    for (size_t i : kept) inks.push_back(LineInkOf(binary, measured.lines[i]));
    zone = inks.front().line;
    for (const LineInk& ink : inks) zone = tagRECT{std::min(zone.left, ink.line.left), std::min(zone.top, ink.line.top),
                                                   std::max(zone.right, ink.line.right), std::max(zone.bottom, ink.line.bottom)};
    // A line measured short of the others' reach at an end (more than a pitch: a glare or a
    // faint stretch broke its piece there off, too short to be measured as a line) may reach past
    // them, as a slant the locator's corners left over lays the lines' ends unevenly: its glyphs
    // within a pitch past their reach, in its own rows, are kept too.
    int64_t left = zone.left, right = zone.right;
    for (const LineInk& ink : inks) {
        if (ink.line.left - zone.left > kZoneRoad.cutPitch) left = std::min(left, ink.Reach(zone.left - 1, -1));
        if (zone.right - ink.line.right > kZoneRoad.cutPitch) right = std::max(right, ink.Reach(zone.right + 1, 1));
    }
    // The margin of 5 pixels is taken past that column where it lies more than 3 pixels past
    // the others' reach; nearer, the others' margin leaves that ink paper enough.
    zone.left = std::max<int64_t>((left < zone.left - 3 ? left : zone.left) - 5, 0);
    zone.top = std::max<int64_t>(zone.top - 5, 0);
    zone.right = std::min<int64_t>((right > zone.right + 3 ? right : zone.right) + 5, cut.m_nWidth - 1);
    zone.bottom = std::min<int64_t>(zone.bottom + 5, cut.m_nHeight - 1);
    return zone.left < zone.right && zone.top < zone.bottom;
}

// The sides of a cut (8 bits) where the zone measured in it (its rows, `zone`) holds ink in the
// cut's two outermost columns: -1 the left, 1 the right, 2 both, 0 neither.
int InkAtSides(const CRawImage& cut, const tagRECT& zone) {
    const ZoneMeasures m = MeasureZoneCut(cut);
    const int w = cut.m_nWidth;
    if (m.paper - m.ink < 16 || w < 4) return 0;
    const int threshold = (m.ink + m.paper) / 2;
    const auto inked = [&](int x0) {
        for (int64_t y = std::max<int64_t>(zone.top, 0); y <= std::min<int64_t>(zone.bottom, cut.m_nHeight - 1); ++y)
            for (int x = x0; x < x0 + 2; ++x)
                if (cut.m_ppRows[y][x] < threshold) return true;
        return false;
    };
    const bool left = inked(0), right = inked(w - 2);
    return left && right ? 2 : left ? -1 : right ? 1 : 0;
}

// The candidate with its corners carried `pitches` pitches further out along its lines at its side
// `side` (-1 its start, 1 its end, 2 both).
ZoneCandidate Widened(const ZoneCandidate& candidate, int side, int pitches = 1) {
    ZoneCandidate wide = candidate;
    const double(&q)[4][2] = candidate.corners;
    for (const int row : {0, 2}) {
        const double dx = q[row + 1][0] - q[row][0], dy = q[row + 1][1] - q[row][1], length = std::hypot(dx, dy);
        if (!(length > 0)) return candidate;
        const double ux = dx / length * candidate.pitch * pitches, uy = dy / length * candidate.pitch * pitches;
        if (side != 1) {
            wide.corners[row][0] -= ux;
            wide.corners[row][1] -= uy;
        }
        if (side != -1) {
            wide.corners[row + 1][0] += ux;
            wide.corners[row + 1][1] += uy;
        }
    }
    return wide;
}

// The candidate with its corners brought to the zone measured (as `fit` asks) on a first cut of
// it, cut out of the region of the image round it; false, `refined` the candidate, when none is.
// `sides`: where a candidate counted short (CountedShort) holds ink at the first cut's sides in
// the zone measured there (InkAtSides).
bool Refined(const ZoneRegion& region, const ZoneCandidate& candidate, ZoneFit fit, ZoneCandidate& refined,
             int* sides = nullptr) {
    refined = candidate;
    if (sides) *sides = 0;
    CRawImage first;
    if (!CutZoneFromRegion(region, candidate, kZoneRoad.cutPitch, first)) return false;
    // The lines are measured as they will be read: normalised as their measures call for (ink a
    // glare left faint breaks them apart in a binarisation), and a cut lit flat stretched (its ink
    // under the binarisation's least contrast reads as no line).
    const ZoneMeasures measures = MeasureZoneCut(first);
    const bool stretched = LitFlat(measures) && fit != ZoneFit::kLinesAsTheyStand;
    NormaliseZoneCut(first, measures, stretched ? ZoneLevelling::kStretched : ZoneLevelling::kAsMeasured);
    tagRECT zone;
    if (!MeasuredZone(first, candidate, fit, zone)) return false;
    if (sides && (CountedShort(candidate) || fit == ZoneFit::kLinesWidenedAtInk)) *sides = InkAtSides(first, zone);
    if (candidate.reached) {
        // A zone reached over its layout's length (PhotoZone::reached): its lines measured on
        // the cut end where the search lost them, and the cut keeps the length it was reached
        // over (its corners kZoneMarginAlong pitches out from the ink), within a few pixels.
        const int reach = static_cast<int>(std::lround((kZoneMarginAlong - 0.4) * kZoneRoad.cutPitch));
        zone.left = std::min<int64_t>(zone.left, reach);
        zone.right = std::max<int64_t>(zone.right, first.m_nWidth - 1 - reach);
    }
    const ZoneFrame back = ZoneFrame::CutFrom(candidate.corners, first.m_nWidth, first.m_nHeight);
    const double xs[2] = {static_cast<double>(zone.left), static_cast<double>(zone.right)};
    const double ys[2] = {static_cast<double>(zone.top), static_cast<double>(zone.bottom)};
    for (int i = 0; i < 4; ++i) {
        double x = xs[i % 2], y = ys[i / 2];
        if (!back.Map(x, y)) {
            refined = candidate;
            return false;
        }
        refined.corners[i][0] = x;
        refined.corners[i][1] = y;
    }
    return true;
}

// The bands that lay the lines of a zone cut straight (8 bits) stackedSpacing line heights apart,
// where the locator found them wider apart than stackFromSpacing; none where it did not, or where
// the cut is too short for them.  The lines' centre rows are those of the locator's spacing that
// hold the most ink (each line's a character's height of rows); the rows left out lie midway
// between two lines.  The rows each band leaves out before it into `dropped` (first row, count).
std::vector<CutBand> StackedBands(const CRawImage& cut, const ZoneCandidate& candidate,
                                  std::vector<std::pair<int, int>>& dropped) {
    dropped.clear();
    if (candidate.lines < 2 || candidate.pitch <= 0 || candidate.height <= 0) return {};
    if (candidate.spacing <= kZoneRoad.stackFromSpacing * candidate.height) return {};
    const double scale = kZoneRoad.cutPitch / candidate.pitch;
    const double height = candidate.height * scale, spacing = candidate.spacing * scale;
    const int h = cut.m_nHeight, window = std::max(1, static_cast<int>(std::lround(height)));
    const int span = static_cast<int>(std::lround((candidate.lines - 1) * spacing));
    if (cut.IsEmpty() || cut.m_nBitCount != 8 || span + window > h) return {};
    // Each row's ink: its darkness summed across; rows[y] the sum over the rows above y.
    std::vector<int64_t> rows(static_cast<size_t>(h) + 1, 0);
    for (int y = 0; y < h; ++y) {
        int64_t dark = 0;
        for (int x = 0; x < cut.m_nWidth; ++x) dark += 255 - cut.m_ppRows[y][x];
        rows[static_cast<size_t>(y) + 1] = rows[static_cast<size_t>(y)] + dark;
    }
    const auto ink = [&](double top) {
        const int from = std::clamp(static_cast<int>(std::lround(top)), 0, h - window);
        return rows[static_cast<size_t>(from + window)] - rows[static_cast<size_t>(from)];
    };
    int best = 0;
    int64_t most = -1;
    for (int top = 0; top + span + window <= h; ++top) {
        int64_t sum = 0;
        for (int k = 0; k < candidate.lines; ++k) sum += ink(top + k * spacing);
        if (sum > most) {
            most = sum;
            best = top;
        }
    }
    const int drop = static_cast<int>(std::lround(spacing - kZoneRoad.stackedSpacing * height));
    if (drop <= 0) return {};
    std::vector<CutBand> bands(1);
    for (int k = 0; k + 1 < candidate.lines; ++k) {
        // Midway between line k's centre row and the next one's.
        const double middle = best + window / 2.0 + (k + 0.5) * spacing;
        const int first = static_cast<int>(std::lround(middle - drop / 2.0));
        dropped.emplace_back(first, drop);
        bands.push_back(CutBand{first - bands.back().shift, bands.back().shift + drop});
    }
    return bands;
}

// A cut with the rows `dropped` (first row, count; top first) left out.
CRawImage WithoutRows(const CRawImage& cut, const std::vector<std::pair<int, int>>& dropped) {
    int left = 0;
    for (const auto& d : dropped) left += d.second;
    CRawImage out;
    if (!out.Init(cut.m_nWidth, cut.m_nHeight - left, cut.m_nBitCount, cut.m_nXDpi) || out.IsEmpty()) return CRawImage();
    out.m_nYDpi = cut.m_nYDpi;
    const size_t bytes = static_cast<size_t>(cut.m_nWidth) * (cut.m_nBitCount / 8);
    size_t next = 0;
    for (int y = 0, to = 0; y < cut.m_nHeight; ++y) {
        if (next < dropped.size() && y >= dropped[next].first) {
            if (y < dropped[next].first + dropped[next].second) continue;
            ++next;
        }
        std::copy_n(cut.m_ppRows[y], bytes, out.m_ppRows[to++]);
    }
    return out;
}

// An entry with the records of `entry` (light type, resolutions, flag) and `cut` as its image; its
// work image is made again from the cut by the reading.
ImageSetEntry CutEntry(const ImageSetEntry& entry, CRawImage&& cut) {
    ImageSetEntry out;
    out.m_nLightType = entry.m_nLightType;
    out.m_nXResolution = entry.m_nXResolution;
    out.m_nYResolution = entry.m_nYResolution;
    out.m_nImageFlag = entry.m_nImageFlag;
    out.m_ColorImage = std::move(cut);
    out.m_ColorImage.m_bResolutionFromFile = entry.m_ColorImage.m_bResolutionFromFile;
    out.m_ColorImage.m_nLightType = entry.m_ColorImage.m_nLightType;
    return out;
}

}  // namespace

bool RectifyZone(ImageSet& loaded, const ZoneCandidate& located, ZoneCut& out, ZoneFit fit) {
    out = ZoneCut();
    if (loaded.empty() || loaded.front().m_ColorImage.IsEmpty()) return false;
    // Widened by its shortfall, the candidate is measured on that wider first cut alone.
    const bool byShortfall = fit == ZoneFit::kLinesWidenedByShortfall;
    if (byShortfall && (located.reached || ShortfallOf(located) == 0)) return false;
    const ZoneCandidate start = byShortfall ? Widened(located, 2, ShortfallOf(located)) : located;
    // One grey region of the first image serves the first cut and the cut read.
    ZoneRegion region;
    if (!GreyZoneRegion(loaded.front().m_ColorImage, start, region)) return false;
    ZoneCandidate candidate;
    ZoneCandidate boxed = start;  // the candidate whose box the region is
    int sides = 0;
    const bool refined = Refined(region, start, fit, candidate, &sides);
    if (!refined && (fit == ZoneFit::kRows || byShortfall)) return false;
    if (fit == ZoneFit::kLinesWidenedAtInk && (!refined || sides == 0)) return false;
    // A candidate counted short whose zone holds ink at a side of the first cut: a character the
    // locator did not count, cut through by the corners' margin.  The zone is measured again on a
    // first cut a pitch wider at that side.
    if (refined && sides != 0 && !byShortfall) {
        const ZoneCandidate wide = Widened(located, sides);
        ZoneRegion wider;
        ZoneCandidate again;
        if (GreyZoneRegion(loaded.front().m_ColorImage, wide, wider) && Refined(wider, wide, fit, again)) {
            candidate = again;
            boxed = wide;
            region = std::move(wider);
        } else if (fit == ZoneFit::kLinesWidenedAtInk) {
            return false;  // the cut would be the road's own cut again
        }
    }
    out.set.reserve(loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        const ImageSetEntry& entry = loaded[i];
        CRawImage cut;
        if (i > 0 && !entry.m_ColorImage.IsEmpty() && !GreyZoneRegion(entry.m_ColorImage, boxed, region)) return false;
        if (!entry.m_ColorImage.IsEmpty() && !CutZoneFromRegion(region, candidate, kZoneRoad.cutPitch, cut)) return false;
        out.set.push_back(CutEntry(entry, std::move(cut)));
    }
    if (out.set.empty() || out.set.front().m_ColorImage.IsEmpty()) return false;
    out.measured = refined;
    const CRawImage& first = out.set.front().m_ColorImage;
    out.toLoaded = ZoneFrame::CutFrom(candidate.corners, first.m_nWidth, first.m_nHeight);
    // Lines printed wider apart than a zone's usually are laid at the usual spacing.
    std::vector<std::pair<int, int>> dropped;
    out.bands = StackedBands(first, candidate, dropped);
    if (out.bands.empty()) return true;
    for (ImageSetEntry& entry : out.set) {
        if (entry.m_ColorImage.IsEmpty()) continue;
        CRawImage stacked = WithoutRows(entry.m_ColorImage, dropped);
        if (stacked.IsEmpty()) return false;
        entry.m_ColorImage = std::move(stacked);
    }
    return true;
}

bool ZoneCut::ToLoaded(double& x, double& y) const {
    // A row's pixels reach half a row above its centre.
    double shift = 0;
    for (const CutBand& band : bands)
        if (y >= band.from - 0.5) shift = band.shift;
    double moved = y + shift;
    if (!toLoaded.Map(x, moved)) return false;
    y = moved;
    return true;
}

ZoneCut HalfTurned(const ZoneCut& cut) {
    ZoneCut out = cut;
    out.halfTurned = !cut.halfTurned;
    for (ImageSetEntry& entry : out.set)
        if (!entry.m_ColorImage.IsEmpty()) entry.m_ColorImage.Rotate(nullptr, 2, 0);
    if (!out.set.empty()) {
        // The zone cut straight, turned: as tall as the cut and the rows its bands leave out.
        const CRawImage& first = out.set.front().m_ColorImage;
        const int height = first.m_nHeight, straight = height + static_cast<int>(cut.bands.empty() ? 0 : cut.bands.back().shift);
        out.toLoaded = cut.toLoaded.After(ZoneFrame::Turned(2, first.m_nWidth, straight));
        // Band i's rows from..end of the cut are the turned cut's rows height - end..height - from.
        out.bands.clear();
        for (size_t i = cut.bands.size(); i-- > 0;) {
            const double end = i + 1 < cut.bands.size() ? cut.bands[i + 1].from : height;
            out.bands.push_back(CutBand{height - end, straight - height - cut.bands[i].shift});
        }
    }
    return out;
}

bool OpensAsZone(const std::vector<std::wstring>& lines) {
    if (lines.empty() || lines.front().size() < 5) return false;
    const std::wstring& first = lines.front();
    const auto letterOrFiller = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || c == L'<'; };
    if (std::wstring(L"PVIAC").find(first[0]) == std::wstring::npos) return false;
    for (size_t i = 1; i < 5; ++i)
        if (!letterOrFiller(first[i])) return false;
    return true;
}

namespace {

// The digits of a date printed in a zone, `length` characters of a line from `at` (YYMMDD, or
// YYMM for a year and month): a part not known is printed as two fillers, a month or a day
// (YYMM<<, YY<<DD, YY<<<<), or the whole date (<<<<<<).  -1 where the characters are no such date.
int DateDigits(const std::wstring& line, size_t at, size_t length) {
    if (line.size() < at + length || length % 2 != 0) return -1;
    const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    int digits = 0;
    for (size_t i = at; i < at + length; i += 2) {
        if (digit(line[i]) && digit(line[i + 1]))
            digits += 2;
        else if (line[i] != L'<' || line[i + 1] != L'<' || (i == at && line.compare(at, length, std::wstring(length, L'<')) != 0))
            return -1;  // neither two digits nor two fillers, or a year not known beside a known part
    }
    return digits;
}

}  // namespace

bool ReadsAsPrintedZone(const std::vector<std::wstring>& lines) {
    if (lines.size() < 2) return false;
    const auto runsFillers = [](const std::wstring& line) { return line.find(L"<<") != std::wstring::npos; };
    if (std::none_of(lines.begin(), lines.end(), runsFillers)) return false;
    const bool card = lines.size() == 3;
    const std::wstring& nameLine = card ? lines[2] : lines[0];
    const size_t namesFrom = card ? 0 : 5;
    if (nameLine.size() <= namesFrom) return false;
    const auto letter = [](wchar_t c) { return c >= L'A' && c <= L'Z'; };
    const auto nameChar = [&letter](wchar_t c) { return letter(c) || c == L'<'; };
    // The French identity card's own layout of two lines of 36 ends its first line with the
    // department's and the office's six digits (or fillers), after names of 25.
    const bool french = !card && nameLine.size() == 36 && lines[1].size() == 36 && nameLine.rfind(L"IDFRA", 0) == 0;
    const auto names = nameLine.begin() + static_cast<std::ptrdiff_t>(namesFrom);
    const auto namesEnd = french ? nameLine.begin() + 30 : nameLine.end();
    if (!std::all_of(names, namesEnd, nameChar) || std::none_of(names, namesEnd, letter)) return false;
    const auto departmentChar = [](wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'<'; };
    if (french && !std::all_of(namesEnd, nameLine.end(), departmentChar)) return false;
    // The dates where the layout prints them on line 2, the year of one of them at least: the
    // birth and expiry dates (positions 0 and 8 of three lines, 13 and 21 of two); the French
    // identity card's own layout of two lines of 36 opens its number with the year and month of
    // issue and prints the birth date at 27.
    struct Place {
        size_t at, length;
    };
    static const Place kThreeLines[2] = {{0, 6}, {8, 6}}, kTwoLines[2] = {{13, 6}, {21, 6}};
    static const Place kFrench[2] = {{0, 4}, {27, 6}};
    const std::wstring& line2 = lines[1];
    const Place* places = card ? kThreeLines : french ? kFrench : kTwoLines;
    int digits = 0;
    for (int i = 0; i < 2; ++i) {
        const int read = DateDigits(line2, places[i].at, places[i].length);
        if (read < 0) return false;
        digits += read;
    }
    return digits > 0;
}

bool ReadsNoZone(const ZoneScore& score, const std::vector<std::wstring>& lines) {
    if (!score.layout || score.checks <= 0) return false;
    const int evidence = score.agreeing - score.empty, weighed = score.checks - score.empty;
    const bool fails = 2 * evidence < std::max(1, weighed) || (score.empty > 0 && !score.numberOrDates);
    return fails && !ReadsAsPrintedZone(lines);
}

bool ReadsGarbage(const ZoneScore& score, const std::vector<std::wstring>& lines) {
    if (ReadsNoZone(score, lines)) return true;
    return score.layout && 2 * score.agreeing < score.checks && score.distance > kUnsureZoneDistance &&
           !OpensAsZone(lines);
}

bool BetterZoneScore(const ZoneScore& a, const ZoneScore& b) {
    if (a.layout != b.layout) return a.layout;
    if (!a.layout) {
        // Of lines of no layout, a reading whose characters were read as a zone's are before one
        // read unsurely (the cut read half turned, other print), however many characters each has.
        const bool aSure = a.distance <= kUnsureZoneDistance, bSure = b.distance <= kUnsureZoneDistance;
        if (aSure != bSure) return aSure;
        return a.characters > b.characters;
    }
    if (a.Complete() != b.Complete()) return a.Complete();
    if (a.agreeing > b.agreeing) return a.distance <= b.distance;
    if (a.agreeing < b.agreeing) return !(b.distance <= a.distance);
    return a.distance < b.distance;
}

bool ReadsUpsideDown(const ZoneScore& score) { return !score.layout || 2 * score.agreeing < score.checks; }

}  // namespace frontend
