// The photograph zone search: lines grouped into zones, and the search looked again where it
// found none (PhotoZone.h).
#include "frontend/zone/PhotoZone.h"

#include "frontend/zone/PhotoZoneParts.h"
#include "frontend/zone/ZoneCandidateOrder.h"
#include "frontend/zone/ZoneParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace frontend {

using namespace photozone;

namespace {

// Whether b, after a across the lines, is a line of a's zone: of its height, pitch and length,
// parallel, and at most spacingTo of their heights after it.
bool Alike(const Line& a, const Line& b, double spacingTo = kZoneRoad.alikeSpacingTo) {
    const double H = std::max(a.height, b.height);
    if (std::fabs(a.height - b.height) > 0.3 * H) return false;
    if (std::fabs(a.pitch - b.pitch) > 0.2 * std::max(a.pitch, b.pitch)) return false;
    if (std::abs(a.characters - b.characters) > std::max(3, std::max(a.characters, b.characters) / 8)) return false;
    const double overlap = std::min(a.u1, b.u1) - std::max(a.u0, b.u0);
    if (overlap < 0.8 * std::min(a.u1 - a.u0, b.u1 - b.u0)) return false;
    const double mid = (std::max(a.u0, b.u0) + std::min(a.u1, b.u1)) / 2;
    const double spacing = b.AcrossAt(mid) - a.AcrossAt(mid);
    return spacing > kZoneRoad.lineSpacingFrom * H && spacing < spacingTo * H &&
           std::fabs(a.slope - b.slope) < kZoneRoad.parallelSlope;
}

// Whether a line after lines[j] across the lines is alike it at a zone's usual spacing: j is then
// that line's neighbour in a zone, not the second of one spaced wider.
bool HasNearerPartner(const std::vector<Line>& lines, size_t j) {
    for (size_t k = j + 1; k < lines.size(); ++k)
        if (Alike(lines[j], lines[k])) return true;
    return false;
}

// Whether the zone's lines read along the direction (c, s) rather than against it.  The filler
// '<' opens towards the line's reading direction: its ink spans little across the line at its
// point and much at its open end.  Marks so shaped one way or the other are counted (a 7 or a J
// leans as a filler does; an L against it, and fillers outnumber them in a zone).
bool ReadsAlong(const std::vector<Mark>& marks, const std::vector<Line>& lines, const std::vector<size_t>& run,
                const Labels& labels, int w, double c, double s) {
    int along = 0, against = 0;
    for (size_t k : run)
        for (size_t i : lines[k].members) {
            const Mark& m = marks[i];
            const double length = m.u1 - m.u0;
            if (length < 3) continue;
            double low[2] = {1e18, 1e18}, high[2] = {-1e18, -1e18};  // across-extents of the first and last quarter
            for (int y = m.top; y <= m.bottom; ++y)
                for (int x = m.left; x <= m.right; ++x) {
                    if (labels[static_cast<size_t>(y) * w + x] != static_cast<int32_t>(i + 1)) continue;
                    const double u = x * c + y * s, v = -x * s + y * c;
                    const int end = u <= m.u0 + length / 4 ? 0 : u >= m.u1 - length / 4 ? 1 : -1;
                    if (end < 0) continue;
                    low[end] = std::min(low[end], v);
                    high[end] = std::max(high[end], v);
                }
            if (high[0] < low[0] || high[1] < low[1]) continue;
            const double first = high[0] - low[0] + 1, last = high[1] - low[1] + 1;
            if (first < 0.45 * last) ++along;
            if (last < 0.45 * first) ++against;
        }
    return along >= against;
}

// The span along the lines that a zone of the run's lines covers: from the first ink to the last
// of the marks within the zone's length.  A zone is as long as its layout's lines (30 characters
// in three lines, 36 or 44 in two), all lines beginning and ending together; marks chained to a
// line beyond that length (the stripes of a desk past a card's edge, lined up with a line) lie
// outside the run of that length holding the most marks of all the lines, and are left out.
// Where the marks span less than that length, every one is kept.
void ZoneSpan(const std::vector<Mark>& marks, const std::vector<Line>& lines, const std::vector<size_t>& run,
              double pitch, double& u0, double& u1) {
    int characters = 0;
    std::vector<const Mark*> members;
    for (size_t k : run) {
        characters = std::max(characters, lines[k].characters);
        for (size_t i : lines[k].members) members.push_back(&marks[i]);
    }
    const int length = run.size() == 3 ? 30 : characters <= 40 ? 36 : 44;
    if (characters <= length || pitch <= 0) return;
    std::sort(members.begin(), members.end(), [](const Mark* a, const Mark* b) { return a->Along() < b->Along(); });
    // The run of the zone's length (first centre to last, and a third of a pitch either way)
    // holding the most marks, the earliest of those.
    const double reach = (length - 1 + 0.66) * pitch;
    size_t bestFirst = 0, bestCount = 0;
    for (size_t a = 0, b = 0; a < members.size(); ++a) {
        while (b < members.size() && members[b]->Along() <= members[a]->Along() + reach) ++b;
        if (b - a > bestCount) {
            bestCount = b - a;
            bestFirst = a;
        }
    }
    u0 = 1e18;
    u1 = -1e18;
    for (size_t i = bestFirst; i < bestFirst + bestCount; ++i) {
        u0 = std::min(u0, members[i]->u0);
        u1 = std::max(u1, members[i]->u1);
    }
}

// A zone with lines of other print in OCR-B of its length at its own spacing over or under it (a
// name printed in the zone's face, words of a caption) stands in a block of more lines than its
// layout, each alike the next at the usual spacing: three lines longer than a card's, or four or
// more of either length, of which the locator's runs take three at a time.  Every run of the
// layout's lines within the block (two of lines longer than a card's, else three) is a zone too,
// read as the road orders them (ZoneCandidateOrder.h), the one that reads as a zone kept: the
// block's first kZoneRoad.blockRuns / 2 runs and its last as many, the runs the locator made
// left out.  `run` is the block's first run of three, the lines sorted across; none but for a
// block with no line alike before it, its lines in no other run (runOf).
std::vector<std::vector<size_t>> RunsOfBlock(const std::vector<Line>& lines, const std::vector<size_t>& run,
                                             const std::vector<std::ptrdiff_t>& runOf) {
    std::vector<std::vector<size_t>> runs;
    const auto alikeAfter = [&](size_t k) {
        for (size_t a = k + 1; a < lines.size(); ++a)
            if (Alike(lines[k], lines[a])) return a;
        return lines.size();
    };
    for (size_t b = 0; b < run.front(); ++b)
        if (Alike(lines[b], lines[run.front()])) return runs;
    std::vector<size_t> block = run;
    for (size_t next = alikeAfter(block.back()); next < lines.size() && runOf[next] < 0; next = alikeAfter(block.back()))
        block.push_back(next);
    int characters = 0;
    for (size_t k : block) characters = std::max(characters, lines[k].characters);
    const size_t wanted = characters > kZoneRoad.fits30To ? 2 : 3;
    if (block.size() <= wanted) return runs;
    const size_t count = block.size() + 1 - wanted, half = static_cast<size_t>(kZoneRoad.blockRuns) / 2;
    for (size_t first = 0; first < count; ++first) {
        if (count > 2 * half && first >= half && first < count - half) continue;
        // The locator's own runs: three lines from every third, the last two where two are left.
        if (first % 3 == 0 && (wanted == 3 || first + 2 == block.size())) continue;
        runs.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(first), block.begin() + static_cast<std::ptrdiff_t>(first + wanted));
    }
    return runs;
}

// The direction lines are found along in a working copy: `angle` degrees, its cosine and sine;
// `factor` photograph pixels a working pixel (below 1 for an enlarged copy), the working copy's
// part of the photograph beginning at (originX, originY).
struct Direction {
    double angle, c, s, factor, originX, originY;
};

// The zone of a run of lines (in order across) found along `at`, its corners in the photograph.
PhotoZone ZoneOfRun(const std::vector<Mark>& marks, const std::vector<Line>& lines, const std::vector<size_t>& run,
                    const Labels& labels, int w, const Direction& at) {
    PhotoZone zone;
    zone.lines = static_cast<int>(run.size());
    double u0 = 1e18, u1 = -1e18, height = 0, pitch = 0;
    for (size_t k : run) {
        const Line& l = lines[k];
        u0 = std::min(u0, l.u0);
        u1 = std::max(u1, l.u1);
        height += l.height / static_cast<double>(run.size());
        pitch += FittedPitch(marks, l) / static_cast<double>(run.size());
        zone.characters = std::max(zone.characters, l.characters);
        zone.marks += static_cast<int>(l.members.size());
    }
    zone.upright = ReadsAlong(marks, lines, run, labels, w, at.c, at.s);
    ZoneSpan(marks, lines, run, pitch, u0, u1);
    const Line& first = lines[run.front()];
    const Line& last = lines[run.back()];
    const double mu = kZoneMarginAlong * pitch, mv = 0.9 * height;
    const double a0 = u0 - mu, a1 = u1 + mu;
    double top[2][2] = {{a0, first.AcrossAt(a0) - height / 2 - mv}, {a1, first.AcrossAt(a1) - height / 2 - mv}};
    double bottom[2][2] = {{a0, last.AcrossAt(a0) + height / 2 + mv}, {a1, last.AcrossAt(a1) + height / 2 + mv}};
    // Back to the photograph: x = u c - v s, y = u s + v c, in working pixels, then scaled
    // (a working pixel's centre stands in the middle of its block).
    auto photo = [&](const double p[2], double out[2]) {
        out[0] = at.originX + (p[0] * at.c - p[1] * at.s + 0.5) * at.factor - 0.5;
        out[1] = at.originY + (p[0] * at.s + p[1] * at.c + 0.5) * at.factor - 0.5;
    };
    if (zone.upright) {
        photo(top[0], zone.corners[0]);
        photo(top[1], zone.corners[1]);
        photo(bottom[0], zone.corners[2]);
        photo(bottom[1], zone.corners[3]);
        zone.angle = -at.angle;
    } else {
        photo(bottom[1], zone.corners[0]);
        photo(bottom[0], zone.corners[1]);
        photo(top[1], zone.corners[2]);
        photo(top[0], zone.corners[3]);
        zone.angle = 180 - at.angle;
    }
    zone.height = height * at.factor;
    zone.pitch = pitch * at.factor;
    zone.layouts = LayoutsFitting(zone.lines, zone.characters);
    const double middle = (u0 + u1) / 2;
    zone.spacing = (last.AcrossAt(middle) - first.AcrossAt(middle)) / static_cast<double>(run.size() - 1) * at.factor;
    return zone;
}

// Whether a zone of two lines may be a part of a zone whose other characters the search missed:
// a glare band across the lines fades the characters under it into the paper, and the lines
// found end where it begins (or begin where it ends), too short for the longer layout of two
// lines (a passport's or a visa's part may count a card's length, or none).  Its lines are full,
// a mark at every character's place (a zone's fields and lines are filled with fillers; other
// print leaves blanks between its words).
bool PartOfAZone(const PhotoZone& zone) {
    return zone.lines == 2 && zone.characters < kZoneRoad.fits44From &&
           zone.marks >= kZoneRoad.zoneLikeMarks * zone.lines * zone.characters;
}

// The zones of lines found along the direction `angle` (degrees) in the working copy.
void ZonesAlong(std::vector<Mark>& marks, const std::vector<size_t>& kept, const Labels& labels, int w,
                double angle, double factor, double originX, double originY, std::vector<PhotoZone>& zones) {
    // factor: photograph pixels a working pixel (below 1 for an enlarged copy); origin: where the
    // working copy's part of the photograph begins.
    const double t = angle * kPi / 180, c = std::cos(t), s = std::sin(t);
    ProjectMarks(marks, kept, labels, w, c, s);
    std::vector<Line> lines = Chain(marks, kept);
    TrimToNeighbours(marks, lines);
    CarryOnLines(marks, kept, labels, w, c, s, lines);
    // Long lines only: a zone line holds 30 characters or more.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const Line& l) {
                                   return l.characters < kZoneRoad.longLineCharacters || l.members.size() < kZoneRoad.longLineMarks;
                               }),
                lines.end());
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.AcrossAt((a.u0 + a.u1) / 2) < b.AcrossAt((b.u0 + b.u1) / 2);
    });
    // The zone of a run of lines (in order across).
    const Direction direction{angle, c, s, factor, originX, originY};
    const auto addZone = [&](const std::vector<size_t>& run) {
        zones.push_back(ZoneOfRun(marks, lines, run, labels, w, direction));
        if (!PartOfAZone(zones.back())) return;
        zones.push_back(zones.back());
        zones.back().reached = true;
    };
    // The run each line went into (its first line), -1 for a line of none.
    std::vector<std::ptrdiff_t> runOf(lines.size(), -1);
    std::vector<size_t> runSize(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (runOf[i] >= 0) continue;
        std::vector<size_t> run{i};
        for (size_t j = i + 1; j < lines.size() && run.size() < 3; ++j) {
            if (runOf[j] >= 0) continue;
            if (Alike(lines[run.back()], lines[j])) {
                run.push_back(j);
            } else if (run.size() == 1 && Alike(lines[i], lines[j], kZoneRoad.twoLineSpacingTo) && !HasNearerPartner(lines, j)) {
                // A zone of two lines spaced wider (a visa's): the two alone.
                run.push_back(j);
                break;
            }
        }
        if (run.size() < 2) continue;
        for (size_t k : run) {
            runOf[k] = static_cast<std::ptrdiff_t>(i);
            runSize[k] = run.size();
        }
        addZone(run);
        if (run.size() == 3)
            for (const std::vector<size_t>& within : RunsOfBlock(lines, run, runOf)) addZone(within);
    }
    // A line of a pair at the usual spacing may be a visa's line with a stray line of other print
    // in OCR-B beside it, the visa's other line standing alone a visa's spacing away on the other
    // side: that wider pair is a zone too, read after or before the nearer one as the road orders
    // them, and the one that reads as a zone is kept.  Only a pair's line and a line of no zone
    // are so paired, with no line alike either of them at the usual spacing between them (the
    // first and last lines of a card's three stand as far apart; rows of zone-like pairs leave
    // no line alone).
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const bool pairAndAlone = (runSize[i] == 2 && runOf[j] < 0) || (runOf[i] < 0 && runSize[j] == 2);
            if (!pairAndAlone || Alike(lines[i], lines[j]) || !Alike(lines[i], lines[j], kZoneRoad.twoLineSpacingTo)) continue;
            bool between = false;
            for (size_t k = i + 1; k < j && !between; ++k) between = Alike(lines[i], lines[k]) || Alike(lines[k], lines[j]);
            if (!between) addZone({i, j});
        }
}

// A working copy's marks and their labels (each pixel its mark's index + 1), kept from its search
// for a look at its small print (ShowsSmallPrint), and whether its frame is lit flat (LitFlat).
struct CopyMarks {
    std::vector<Mark> marks;
    Labels labels;
    int width = 0;
    bool flat = false;
};

// How a search takes a copy's greys: as they stand, or, where the frame is lit flat, stretched to
// its own span (Stretched).
enum class Levels { kAsTaken, kStretched };

// Whether a working copy holds a row of marks small enough to be the characters of a zone it does
// not resolve (its pitch under kZoneRoad.resolvedPitch working pixels): marks of
// kZoneRoad.smallPrintPixels pixels and more, at most kZoneRoad.smallPrintMark across, chained
// along every kZoneRoad.smallPrintDirections degrees (a chain follows its line up to some 25
// degrees off the direction it is made along: a mark a pitch after the last stands within
// kZoneRoad.chainAcross of a height across), a chain of at least kZoneRoad.smallPrintChain marks
// at a pitch the copy does not resolve, or one as long as a zone's line (kZoneRoad.fits30From
// marks) under kZoneRoad.partlyResolvedPitch, where the copy still misses some zones.  A zone
// too small for the copy to tell its characters leaves some of them apart (its fillers, its
// narrow letters) and runs others together: its pieces chain along its lines, while a frame's
// noise chains seldom, and print that the copy resolves (at a pitch of kZoneRoad.resolvedPitch and
// more) not at all.
bool ShowsSmallPrint(CopyMarks& copy) {
    std::vector<Mark>& marks = copy.marks;
    std::vector<size_t> fine;
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i].Size() <= kZoneRoad.smallPrintMark && marks[i].count >= kZoneRoad.smallPrintPixels) fine.push_back(i);
    if (fine.size() < static_cast<size_t>(kZoneRoad.smallPrintChain)) return false;
    for (int angle = 0; angle < 180; angle += kZoneRoad.smallPrintDirections) {
        const double t = angle * kPi / 180;
        ProjectMarks(marks, fine, copy.labels, copy.width, std::cos(t), std::sin(t));
        for (const Line& line : Chain(marks, fine)) {
            const size_t n = line.members.size();
            if (n >= static_cast<size_t>(kZoneRoad.smallPrintChain) && line.pitch < kZoneRoad.resolvedPitch) return true;
            if (n >= static_cast<size_t>(kZoneRoad.fits30From) && line.pitch < kZoneRoad.partlyResolvedPitch) return true;
        }
    }
    return false;
}

// The zones among the marks of a grey working copy w x h (kept: those of a character's size):
// along the commonest direction of text, the second where that finds none, and along every
// further direction that may hold a zone's lines (TextDirection).  Other print stronger than the
// zone's page (a newspaper it lies on, its columns at other angles) finds candidates of its own
// along its directions; the zone along its own is a candidate all the same, and the road's order
// ranks them.
void ZonesOfMarks(std::vector<Mark>& marks, const std::vector<size_t>& kept, const Labels& labels, int w, int h,
                  double scale, double left, double top, std::vector<PhotoZone>& zones) {
    if (kept.size() < kZoneRoad.leastMarks) return;
    double second = -1;
    std::vector<double> others;
    const double direction = TextDirection(marks, kept, w, h, second, &others);
    if (direction < 0) return;
    const size_t before = zones.size();
    ZonesAlong(marks, kept, labels, w, direction, scale, left, top, zones);
    const bool secondSearched = zones.size() == before && second >= 0;
    if (secondSearched) ZonesAlong(marks, kept, labels, w, second, scale, left, top, zones);
    for (const double other : others) {
        const double apart = std::fabs(other - second);
        if (!secondSearched || std::min(apart, 180 - apart) > kZoneRoad.secondDirectionApart)
            ZonesAlong(marks, kept, labels, w, other, scale, left, top, zones);
    }
}

// The zones of a grey working copy: a part of the photograph from (left, top), `scale`
// photograph pixels a working pixel, its greys taken as `levels` asks and, where the frame is dark,
// brightened to the paper `paper` names (Brightened); the marks told against the square `radius`
// round them.  Where `keep` is given, the copy's marks are left in it.
void SearchGrey(const Grey& copy, double scale, double left, double top, std::vector<PhotoZone>& zones,
                Levels levels = Levels::kAsTaken, int radius = kZoneRoad.markRadius, CopyMarks* keep = nullptr,
                DarkPaper paper = DarkPaper::kBrightHundredth) {
    Grey brightened, cleared;
    const Grey& working =
        Brightened(copy, brightened, paper) || (levels == Levels::kStretched && Stretched(copy, brightened)) ? brightened : copy;
    const Grey& grey = WithoutRules(working, cleared) ? cleared : working;
    const std::vector<uint8_t> dark = DarkMarks(grey, radius);
    Labels labels;
    std::vector<Mark> marks = Components(dark, grey.width, grey.height, labels);
    std::vector<size_t> kept;
    for (size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        const int size = m.Size();
        if (size >= kZoneRoad.markSmallest && size <= kZoneRoad.markLargest && m.count >= kZoneRoad.markPixels) kept.push_back(i);
    }
    ZonesOfMarks(marks, kept, labels, grey.width, grey.height, scale, left, top, zones);
    if (keep) {
        keep->marks = std::move(marks);
        keep->labels = std::move(labels);
        keep->width = grey.width;
        keep->flat = LitFlat(SpanOf(copy));
    }
}

// The zone's centre: the mean of its corners.
void CentreOf(const PhotoZone& zone, double& x, double& y) {
    x = y = 0;
    for (const auto& corner : zone.corners) {
        x += corner[0] / 4;
        y += corner[1] / 4;
    }
}

// Whether the zone's centre lies within a zone of the list (each taken as its corners' box).
bool Overlaps(const PhotoZone& zone, const std::vector<PhotoZone>& zones) {
    double cx = 0, cy = 0;
    CentreOf(zone, cx, cy);
    for (const PhotoZone& other : zones) {
        double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
        for (const auto& corner : other.corners) {
            x0 = std::min(x0, corner[0]);
            x1 = std::max(x1, corner[0]);
            y0 = std::min(y0, corner[1]);
            y1 = std::max(y1, corner[1]);
        }
        if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) return true;
    }
    return false;
}

// Whether zone a stands on the lines of zone b: its centre within b's box, and across b's lines
// within a quarter of their spacing of b's centre (a zone of one of b's lines and a line beside
// them stands half a spacing off or more).
bool LinesOver(const PhotoZone& a, const PhotoZone& b) {
    if (!Overlaps(a, {b})) return false;
    const double(&q)[4][2] = b.corners;
    const double ax = q[1][0] - q[0][0], ay = q[1][1] - q[0][1], length = std::hypot(ax, ay);
    if (!(length > 0)) return false;
    double dx = 0, dy = 0;
    for (int i = 0; i < 4; ++i) {
        dx += (a.corners[i][0] - q[i][0]) / 4;
        dy += (a.corners[i][1] - q[i][1]) / 4;
    }
    return std::fabs((-dx * ay + dy * ax) / length) <= b.spacing / 4;
}

// A zone of two lines too short for any two-line layout (the lines of two are 36 or 44 long):
// a card's zone of three, one of whose lines the search missed (its characters ran together
// in the reduced copy, under blur or glare), or two lines of 36 or 44 the reduced copy counted
// short.
bool LacksALine(const PhotoZone& zone) { return zone.lines == 2 && zone.characters < kZoneRoad.lacksALineBelow; }

// The zones found round a zone at twice the working copy's resolution: in the box of its corners
// out by `along` characters along its lines and two and a half lines across, each way.
std::vector<PhotoZone> FoundAround(const CRawImage& photo, const PhotoZone& zone, int factor, Levels levels, double along) {
    std::vector<PhotoZone> found;
    const double(&q)[4][2] = zone.corners;
    const double alongX = q[1][0] - q[0][0], alongY = q[1][1] - q[0][1];
    const double acrossX = q[2][0] - q[0][0], acrossY = q[2][1] - q[0][1];
    const double length = std::hypot(alongX, alongY), depth = std::hypot(acrossX, acrossY);
    if (length <= 0 || depth <= 0) return found;
    const double ea = along * zone.pitch / length, ec = 2.5 * zone.height / depth;
    double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
    for (int i = 0; i < 4; ++i) {
        const double sa = (i % 2 ? 1 + ea : -ea), sc = (i / 2 ? 1 + ec : -ec);
        const double x = q[0][0] + sa * alongX + sc * acrossX, y = q[0][1] + sa * alongY + sc * acrossY;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const int left = std::max(0, static_cast<int>(x0)), top = std::max(0, static_cast<int>(y0));
    const int right = std::min(photo.m_nWidth, static_cast<int>(std::ceil(x1)) + 1);
    const int bottom = std::min(photo.m_nHeight, static_cast<int>(std::ceil(y1)) + 1);
    const int closer = std::max(1, factor / 2);
    if ((right - left) / closer < 64 || (bottom - top) / closer < 32) return found;
    SearchGrey(Reduced(photo, closer, left, top, right - left, bottom - top), closer, left, top, found, levels);
    return found;
}

// The zone searched for again in its neighbourhood at twice the working copy's resolution: three
// characters along and two and a half lines across round it, the zones found there that hold more
// lines (a card's line the reduced copy missed), the most marks first: every one of them, for a
// zone among lines of other print in OCR-B at its spacing stands in a block of more lines than its
// layout there, each run of the block a zone (RunsOfBlock), and the one with the most marks may be
// a run of the other print.  Else, where the zone found there on its lines (LinesOver) runs
// longer, the reduced copy counted its two lines short (a run of fillers at a line's end too small
// there to be marks, the other line trimmed to it; a visa's two lines of 36 counted 29): searched
// again out along as far as a line of 44 may run past either of its ends, the zone found there on
// its lines that fits a layout with more characters.  Else the zone.
std::vector<PhotoZone> LookCloser(const CRawImage& photo, const PhotoZone& zone, int factor, Levels levels) {
    std::vector<PhotoZone> found = FoundAround(photo, zone, factor, levels, 3), more;
    for (const PhotoZone& z : found)
        if (z.lines > zone.lines) more.push_back(z);
    if (!more.empty()) {
        std::stable_sort(more.begin(), more.end(), [](const PhotoZone& a, const PhotoZone& b) { return a.marks > b.marks; });
        return more;
    }
    const auto longer = [&zone](const PhotoZone& z) {
        return z.lines == zone.lines && z.characters > zone.characters && LinesOver(z, zone);
    };
    if (std::none_of(found.begin(), found.end(), longer)) return {zone};
    found = FoundAround(photo, zone, factor, levels, std::max(3, 44 - zone.characters));
    const PhotoZone* best = nullptr;
    for (const PhotoZone& z : found)
        if (longer(z) && z.layouts != 0 && (!best || z.marks > best->marks)) best = &z;
    return {best ? *best : zone};
}

// Whether two zones stand along one direction (within kZoneRoad.secondDirectionApart).
bool AlongOneDirection(const PhotoZone& a, const PhotoZone& b) {
    const double apart = std::fmod(std::fabs(a.angle - b.angle), 180.0);
    return std::min(apart, 180 - apart) <= kZoneRoad.secondDirectionApart;
}

// Whether two zones are one found twice: of one length and direction, their centres within a pitch.
bool FoundTwice(const PhotoZone& a, const PhotoZone& b) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    CentreOf(a, ax, ay);
    CentreOf(b, bx, by);
    return a.lines == b.lines && a.characters == b.characters && a.reached == b.reached && AlongOneDirection(a, b) &&
           std::hypot(ax - bx, ay - by) <= std::max(a.pitch, b.pitch);
}

// A zone of three lines counted shorter than a card's 30: a card's zone whose lines the reduced
// copy counted short, or two lines of 36 or 44 among lines of other print in their face at their
// spacing (a name over them, a caption under them), whose runs of fillers at the lines' ends are
// too small there to be marks, so that three of the lines count some 28 and fit a card's layout.
bool CountedShortAsThree(const PhotoZone& zone) { return zone.lines == 3 && zone.characters < 30 && !zone.reached; }

// The zones of a list counted short looked at closer: each that lacks a line (LacksALine)
// replaced by those a closer look finds round it (LookCloser); each counted short as three lines
// (CountedShortAsThree) kept, with the zones of two lines that fit a layout (31 characters a line
// or more) a closer look finds over it, out along as far as a line of 44 may run past either of
// its ends; a zone found twice (FoundTwice) kept once.
void LookCloserWhereCountedShort(const CRawImage& photo, std::vector<PhotoZone>& zones, int factor, Levels levels) {
    if (std::none_of(zones.begin(), zones.end(), LacksALine) && std::none_of(zones.begin(), zones.end(), CountedShortAsThree))
        return;
    std::vector<PhotoZone> looked;
    const auto add = [&looked](const PhotoZone& zone) {
        if (std::none_of(looked.begin(), looked.end(), [&zone](const PhotoZone& z) { return FoundTwice(z, zone); }))
            looked.push_back(zone);
    };
    for (const PhotoZone& zone : zones) {
        if (CountedShortAsThree(zone)) {
            looked.push_back(zone);
            for (const PhotoZone& z : FoundAround(photo, zone, factor, levels, 44 - zone.characters))
                if (z.lines < zone.lines && z.layouts != 0 && !z.reached && Overlaps(z, {zone})) add(z);
        } else if (LacksALine(zone)) {
            for (const PhotoZone& closer : LookCloser(photo, zone, factor, levels)) add(closer);
        } else {
            looked.push_back(zone);
        }
    }
    zones = std::move(looked);
}

// Whether a zone of the list fits a layout the road reads (PhotoZone::layouts).
bool AnyFits(const std::vector<PhotoZone>& zones) {
    return std::any_of(zones.begin(), zones.end(), [](const PhotoZone& zone) { return zone.layouts != 0 && !zone.reached; });
}

// The zones reached over a layout's length (PhotoZone::reached) moved out of `from` to the end of
// `to`: the search goes on as the zones found whole direct it, and they are read after those.
void MoveReached(std::vector<PhotoZone>& from, std::vector<PhotoZone>& to) {
    for (PhotoZone& zone : from)
        if (zone.reached) to.push_back(zone);
    from.erase(std::remove_if(from.begin(), from.end(), [](const PhotoZone& zone) { return zone.reached; }), from.end());
}

// The zones of a list found whole dropped, those reached over a layout's length kept.
void DropWhole(std::vector<PhotoZone>& zones) {
    zones.erase(std::remove_if(zones.begin(), zones.end(), [](const PhotoZone& zone) { return !zone.reached; }), zones.end());
}

// The zones of a photograph whose working copy showed none of any layout, looked for again where
// its characters may have outgrown the marks' square (kZoneRoad.markRadius, sized for a page's
// zone some 10 to 20 working pixels high).  An enlarged copy is first searched at the
// photograph's own size: a small image is a thumbnail of a page, whose characters the enlargement
// brings up to the marks' smallest, or a picture of the zone alone (a crop round it), whose
// characters stand 10 to 40 pixels high already and, enlarged, are mostly their own ink within
// the square.  Then the marks are told against the wider square (kZoneRoad.wideMarkRadius), in
// that copy or the working one: a zone photographed close.  The first search of these that
// finds a zone of a layout gives the zones; none, where neither does.
std::vector<PhotoZone> LookedAgain(const CRawImage& photo, const Grey& working, double scale, bool enlarged, Levels levels) {
    std::vector<PhotoZone> found;
    Grey own;
    if (enlarged) {
        own = Reduced(photo, 1);
        SearchGrey(own, 1, 0, 0, found, levels);
        if (AnyFits(found)) return found;
        DropWhole(found);
    }
    SearchGrey(enlarged ? own : working, enlarged ? 1 : scale, 0, 0, found, levels, kZoneRoad.wideMarkRadius);
    if (!AnyFits(found)) DropWhole(found);
    return found;
}

// How a zone's fillers show it in the photograph's own pixels (FillersOf, looked at once).
//   - zone: whether it is taken for a zone and not for lines of words.  Where the pixels tell its
//     fillers, it shows two side by side (chevrons, IsFillerCell: every zone prints them between
//     its holder's surname and given names and where its fields end short; lines of words print
//     none, though the detector may take a letter's strokes for one here and there); where they do
//     not tell (its lines not told apart there, or too faint), its lines are full (ZoneLike: a
//     mark at nearly every place, where words leave blanks).  A zone whose fillers a blur or glare
//     hides is not taken so: the finer copies are searched, and it stands as found
//     (ZonesOfPhotograph).
//   - datePrinted: whether a date of it is printed where its layout prints them
//     (DatesPrintedIn's onePrinted; true where the pixels do not tell).
struct ZoneFill {
    bool zone = false;
    bool datePrinted = true;
};
ZoneFill FillOf(const CRawImage& photo, const PhotoZone& zone);

// Whether a zone found whole fits a layout at a pitch of at least kZoneRoad.resolvedPitch working
// pixels in a copy reduced by factor.
bool ResolvedAt(const PhotoZone& zone, int factor) {
    return zone.layouts != 0 && !zone.reached && zone.pitch >= kZoneRoad.resolvedPitch * factor;
}

// Whether a zone of the list fits a layout at a pitch of at least kZoneRoad.resolvedPitch working
// pixels in a copy reduced by factor (ResolvedAt) and is taken for a zone (FillOf): lines of
// words, a newspaper's beside a smaller page, are none, and a smaller zone among them is looked
// for in the finer copies all the same.  Where two or more do and none shows a date printed where
// its layout prints them (FillOf), they are rows of zone-like print (a specimen sheet's pairs,
// their date places filled with fillers), and a smaller zone among them stays unresolved: a finer
// copy finds it.  One such zone alone is resolved (its dates may be unknown, or glare may show
// fillers the filler detector takes them for).
bool ResolvedZone(const CRawImage& photo, const std::vector<PhotoZone>& zones, int factor) {
    size_t resolved = 0;
    for (const PhotoZone& zone : zones) {
        if (!ResolvedAt(zone, factor)) continue;
        const ZoneFill fill = FillOf(photo, zone);
        if (!fill.zone) continue;
        if (fill.datePrinted) return true;
        ++resolved;
    }
    return resolved == 1;
}

// The zones of a copy reduced by factor (closer) taken where one fits a layout, those of the
// coarser copies that lie elsewhere after them; the zones a coarser copy resolved (resolved)
// stand, the copy's zones over them dropped, and those it resolves join them.
void TakeFinerZones(std::vector<PhotoZone>& zones, std::vector<PhotoZone>&& closer, int factor, std::vector<PhotoZone>& resolved) {
    closer.erase(std::remove_if(closer.begin(), closer.end(), [&resolved](const PhotoZone& zone) { return Overlaps(zone, resolved); }),
                 closer.end());
    if (!AnyFits(closer)) return;
    const size_t found = closer.size();
    for (const PhotoZone& zone : zones)
        if (Overlaps(zone, resolved) || !Overlaps(zone, closer)) closer.push_back(zone);
    for (size_t i = 0; i < found; ++i)
        if (ResolvedAt(closer[i], factor)) resolved.push_back(closer[i]);
    zones = std::move(closer);
}

// The zones of the photograph reduced by factor, its greys taken as `levels` asks and a dark
// frame's brightened to `paper`, a zone that lacks a line looked for closer.
std::vector<PhotoZone> SearchAtFactor(const CRawImage& photo, int factor, Levels levels, DarkPaper paper) {
    std::vector<PhotoZone> zones;
    SearchGrey(Reduced(photo, factor), factor, 0, 0, zones, levels, kZoneRoad.markRadius, nullptr, paper);
    if (factor > 1) LookCloserWhereCountedShort(photo, zones, factor, levels);
    return zones;
}

// The zones reached over a layout's length (PhotoZone::reached) added to the zones found whole,
// each once: not where a zone of their direction found whole with more lines holds their centre
// (a card's zone whose third line a closer look found), nor where one added before is it found
// twice (FoundTwice: the same part found in two copies).
void AddReached(std::vector<PhotoZone>& zones, const std::vector<PhotoZone>& reached) {
    std::vector<PhotoZone> whole;
    for (const PhotoZone& zone : zones)
        if (zone.layouts != 0 && zone.lines > 2) whole.push_back(zone);
    const size_t found = zones.size();
    for (const PhotoZone& zone : reached) {
        std::vector<PhotoZone> along;
        for (const PhotoZone& other : whole)
            if (AlongOneDirection(zone, other)) along.push_back(other);
        if (Overlaps(zone, along)) continue;
        if (std::none_of(zones.begin() + static_cast<std::ptrdiff_t>(found), zones.end(),
                         [&zone](const PhotoZone& added) { return FoundTwice(added, zone); }))
            zones.push_back(zone);
    }
}

// A photograph's grey at (x, y), 255 outside it: a colour pixel's brightest channel.
int GreyAt(const CRawImage& photo, int x, int y) {
    if (x < 0 || y < 0 || x >= photo.m_nWidth || y >= photo.m_nHeight) return 255;
    const unsigned char* row = photo.m_ppRows[y];
    if (photo.m_nBitCount == 8) return row[x];
    const unsigned char* p = row + 3 * static_cast<size_t>(x);
    return std::max(p[0], std::max(p[1], p[2]));
}

// What a zone's line of dates holds where its layout prints them (PhotoZone::datesPrinted and
// oneDatePrinted); both true where the photograph does not tell.
struct DatesSeen {
    bool printed = true;
    bool onePrinted = true;
};

// A zone's greys as DatesPrintedIn looks at them: a row across each `step` pixels from its top
// edge, along its whole span, the characters some kZoneRoad.fillerSamples samples high; the
// grey between its ink's (the darkest fiftieth) and its paper's (seven tenths from the dark end).
struct ZoneSamples {
    std::vector<uint8_t> greys;
    int along = 0, across = 0;
    double height = 0;  // a character's height in samples
    int threshold = 0;
    bool Ink(int row, int a) const { return greys[static_cast<size_t>(row) * along + a] < threshold; }
};

// False where the zone is too small in the photograph to tell, spans nothing, or shows no
// contrast.
bool SampleZone(const CRawImage& photo, const PhotoZone& zone, ZoneSamples& out) {
    const double(&q)[4][2] = zone.corners;
    const double ax = q[1][0] - q[0][0], ay = q[1][1] - q[0][1], span = std::hypot(ax, ay);
    if (zone.height < kZoneRoad.fillerRows || !(span > 0)) return false;
    const double ux = ax / span, uy = ay / span, vx = -uy, vy = ux;
    const double sign = (q[2][0] - q[0][0]) * vx + (q[2][1] - q[0][1]) * vy >= 0 ? 1 : -1;
    const double depth = std::fabs((q[2][0] - q[0][0]) * vx + (q[2][1] - q[0][1]) * vy);
    const double step = std::max(1.0, zone.height / kZoneRoad.fillerSamples);
    out.along = static_cast<int>(span / step);
    out.across = static_cast<int>(depth / step);
    out.height = zone.height / step;
    if (out.along <= 0 || out.across <= 0) return false;
    const int along = out.along;
    out.greys.assign(static_cast<size_t>(out.across) * along, 0);
    for (int r = 0; r < out.across; ++r) {
        const double t = sign * r * step;
        for (int a = 0; a < along; ++a)
            out.greys[static_cast<size_t>(r) * along + a] =
                static_cast<uint8_t>(GreyAt(photo, static_cast<int>(q[0][0] + a * step * ux + t * vx + 0.5),
                                            static_cast<int>(q[0][1] + a * step * uy + t * vy + 0.5)));
    }
    size_t histogram[256] = {};
    for (const uint8_t grey : out.greys) ++histogram[grey];
    const auto level = [&](size_t rank) {
        int g = 0;
        for (size_t seen = histogram[0]; seen <= rank && g < 255;) seen += histogram[++g];
        return g;
    };
    const int ink = level(out.greys.size() / 50), paper = level(out.greys.size() * 7 / 10);
    if (paper - ink < 40) return false;
    out.threshold = (ink + paper) / 2;
    return true;
}

// The zone's lines in its samples: runs of rows holding ink in a tenth of the most inked row's
// pixels or more, a line tall (spans of a speck or a rule's edge left out).
std::vector<std::pair<int, int>> LinesAcross(const ZoneSamples& zone) {
    std::vector<int> inkInRow(static_cast<size_t>(zone.across), 0);
    for (int r = 0; r < zone.across; ++r)
        for (int a = 0; a < zone.along; ++a) inkInRow[static_cast<size_t>(r)] += zone.Ink(r, a);
    const int most = *std::max_element(inkInRow.begin(), inkInRow.end());
    std::vector<std::pair<int, int>> runs;
    for (int r = 0; r < zone.across; ++r) {
        if (10 * inkInRow[static_cast<size_t>(r)] < most) continue;
        if (!runs.empty() && r <= runs.back().second + 2) {
            runs.back().second = r;
        } else {
            runs.emplace_back(r, r);
        }
    }
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [&](const std::pair<int, int>& run) { return run.second - run.first + 1 < 0.5 * zone.height; }),
               runs.end());
    return runs;
}

// A line's cells: each a pitch from the line's first ink (each glyph some seven tenths of a
// pitch wide, the first ink to the last spans the line's places but three tenths of one).
struct Cells {
    int from = 0, rows = 0, first = 0;
    double pitch = 0;
};

Cells CellsOf(const ZoneSamples& zone, const std::pair<int, int>& run, int length) {
    Cells cells;
    cells.from = run.first;
    cells.rows = run.second + 1 - run.first;
    const int along = zone.along;
    std::vector<bool> inkColumn(static_cast<size_t>(along), false);
    for (int r = cells.from; r < cells.from + cells.rows; ++r)
        for (int a = 0; a < along; ++a)
            if (zone.Ink(r, a)) inkColumn[static_cast<size_t>(a)] = true;
    int last = along - 1;
    while (cells.first < along && !inkColumn[static_cast<size_t>(cells.first)]) ++cells.first;
    while (last > cells.first && !inkColumn[static_cast<size_t>(last)]) --last;
    cells.pitch = last > cells.first ? (last - cells.first) / (length - 0.3) : 0;
    return cells;
}

// Whether cell k of a line holds a filler: a chevron from its box's top right to its left middle
// and on to its bottom right, or mirrored (pointing right: a filler seen half a turn round), its
// ink (kZoneRoad.fillerInkOnChevron of it at least) along the two strokes, the whole way.
bool IsFillerCell(const ZoneSamples& zone, const Cells& cells, int k, bool mirrored) {
    if (cells.pitch <= 0) return false;
    const int along = zone.along;
    const int a0 = std::max(0, static_cast<int>(cells.first + (k - 0.1) * cells.pitch));
    const int a1 = std::min(along - 1, static_cast<int>(cells.first + (k + 0.8) * cells.pitch));
    std::vector<std::pair<int, int>> inkAt;
    int left = along, right = -1, top = cells.rows, bottom = -1;
    for (int r = 0; r < cells.rows; ++r)
        for (int a = a0; a <= a1; ++a)
            if (zone.Ink(cells.from + r, a)) {
                inkAt.emplace_back(a, r);
                left = std::min(left, a);
                right = std::max(right, a);
                top = std::min(top, r);
                bottom = std::max(bottom, r);
            }
    if (bottom - top + 1 < 0.5 * cells.rows || right - left + 1 < 0.3 * cells.pitch) return false;
    const double open = mirrored ? left : right, point = mirrored ? right : left;
    const double tx = open, ty = top, mx = point, my = (top + bottom) / 2.0, bx = open, by = bottom;
    const double reach = std::max(1.5, 0.12 * (bottom - top + 1));
    const auto distance = [](double px, double py, double x0, double y0, double x1, double y1) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(px - x0 - t * dx, py - y0 - t * dy);
    };
    size_t near = 0;
    for (const auto& [x, y] : inkAt) near += std::min(distance(x, y, tx, ty, mx, my), distance(x, y, mx, my, bx, by)) <= reach;
    if (near < kZoneRoad.fillerInkOnChevron * static_cast<double>(inkAt.size())) return false;
    // ... and ink along the whole chevron.
    int covered = 0;
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        const double px = i <= 10 ? tx + (mx - tx) * 2 * t : mx + (bx - mx) * (2 * t - 1);
        const double py = i <= 10 ? ty + (my - ty) * 2 * t : my + (by - my) * (2 * t - 1);
        bool hit = false;
        for (size_t j = 0; j < inkAt.size() && !hit; ++j) hit = std::hypot(inkAt[j].first - px, inkAt[j].second - py) <= reach;
        covered += hit;
    }
    return covered >= 18;
}

// The characters a line of the layout a zone's lines and count fit prints.
int LayoutLength(const PhotoZone& zone) { return zone.lines == 3 ? 30 : zone.characters <= kZoneRoad.fits36To ? 36 : 44; }

// A zone's fillers as the photograph's own pixels show them: its samples, its lines' cells (one
// a run of inked rows across it, LinesAcross) and the cells that hold a filler pointing left and
// pointing right (IsFillerCell), over the places of the layout its lines fit; pairs: the cells
// that hold a filler pointing as the one before it does.
struct ZoneFillers {
    ZoneSamples samples;
    std::vector<Cells> lines;
    int pointLeft = 0, pointRight = 0, pairs = 0;
};

// False where the zone is too small in the photograph to tell, shows no contrast, or its lines
// are not told apart.
bool FillersOf(const CRawImage& photo, const PhotoZone& zone, ZoneFillers& out) {
    const int length = LayoutLength(zone);
    if (!SampleZone(photo, zone, out.samples)) return false;
    const std::vector<std::pair<int, int>> runs = LinesAcross(out.samples);
    if (runs.size() != static_cast<size_t>(zone.lines)) return false;
    for (const auto& run : runs) out.lines.push_back(CellsOf(out.samples, run, length));
    for (const Cells& cells : out.lines) {
        bool leftBefore = false, rightBefore = false;
        for (int k = 0; k < length; ++k) {
            const bool left = IsFillerCell(out.samples, cells, k, false), right = IsFillerCell(out.samples, cells, k, true);
            out.pointLeft += left;
            out.pointRight += right;
            out.pairs += (left && leftBefore) + (right && rightBefore);
            leftBefore = left;
            rightBefore = right;
        }
    }
    return true;
}

// Whether the zone's line of dates (the second of two lines, the middle of three, from the
// zone's own top as its corners give it) holds no filler where its layout prints the birth and
// expiry dates and their check digits: places 13 to 19 and 21 to 27 of two lines (a French
// card's two lines of 36 print its birth date and check digit at 27 to 33 and its number's year
// and month at 0 to 3), 0 to 6 and 8 to 14 of three.  Told in the photograph's own pixels (the
// working copy's few pixels a character do not tell them apart): a filler is a chevron, its ink
// (kZoneRoad.fillerInkOnChevron of it at least) along the two strokes from its box's top right
// to its left middle and on to its bottom right, the whole way; no digit is drawn so.  The places
// are cells of the line's pitch from its first ink to its last (a zone's fillers are ink: its
// lines run their whole length), the line the second run of inked rows across the zone, or, where
// the zone's fillers point the other way (its top guessed wrong), the one before its last, its
// places counted from the other end; and whether its dates' check digits and one of its dates
// hold none there (the other date's unknown parts printed as fillers), of a zone whose fillers
// the photograph showed as `fillers` (FillersOf), over a layout's `length` places a line.
DatesSeen DatesOf(const ZoneFillers& fillers, int length) {
    const ZoneSamples& samples = fillers.samples;
    const std::vector<Cells>& lines = fillers.lines;
    // Which way round the zone stands as sampled: its fillers point left read upright, right seen
    // half a turn round (the locator's guess of the zone's top may be wrong); where they point
    // right, its line of dates is the other one of two, its places counted from the right.
    const bool turned = fillers.pointRight > fillers.pointLeft;
    const Cells& dates = lines[turned ? lines.size() - 2 : 1];
    const auto noFiller = [&](std::initializer_list<std::pair<int, int>> spans) {
        for (const auto& places : spans)
            for (int k = places.first; k <= places.second; ++k)
                if (IsFillerCell(samples, dates, turned ? length - 1 - k : k, turned)) return false;
        return true;
    };
    // The birth date's six places and its check digit's after them, the expiry date's likewise.
    const int birth = length == 30 ? 0 : 13, expiry = length == 30 ? 8 : 21;
    const bool checks = noFiller({{birth + 6, birth + 6}, {expiry + 6, expiry + 6}});
    const bool birthDigits = checks && noFiller({{birth, birth + 5}});
    const bool expiryDigits = checks && noFiller({{expiry, expiry + 5}});
    DatesSeen seen;
    seen.printed = (birthDigits && expiryDigits) || (length == 36 && noFiller({{0, 3}, {27, 33}}));
    seen.onePrinted = seen.printed || birthDigits || expiryDigits;
    return seen;
}

// The same of a zone of the photograph: true where the zone is too small in the photograph to
// tell, or its lines are not told apart.
DatesSeen DatesPrintedIn(const CRawImage& photo, const PhotoZone& zone) {
    ZoneFillers fillers;
    return FillersOf(photo, zone, fillers) ? DatesOf(fillers, LayoutLength(zone)) : DatesSeen{};
}

ZoneFill FillOf(const CRawImage& photo, const PhotoZone& zone) {
    ZoneFillers fillers;
    if (!FillersOf(photo, zone, fillers)) return ZoneFill{ZoneLike(zone), true};
    return ZoneFill{fillers.pairs > 0, DatesOf(fillers, LayoutLength(zone)).onePrinted};
}

// A part of a zone's lines as the photograph shows it past the part's ends: its frame (the
// corners' top edge along, across towards its bottom) and its lines' centres across.
struct PartFrame {
    double x = 0, y = 0;    // the top-left corner
    double ux = 0, uy = 0;  // along, a unit
    double vx = 0, vy = 0;  // across, a unit
    double length = 0;      // the top edge's length
    double lines[2] = {};   // the lines' centres across from the top edge
};

bool FrameOfPart(const PhotoZone& zone, PartFrame& out) {
    const double(&q)[4][2] = zone.corners;
    out.length = std::hypot(q[1][0] - q[0][0], q[1][1] - q[0][1]);
    if (!(out.length > 0) || !(zone.pitch > 0) || !(zone.height > 0)) return false;
    out.x = q[0][0];
    out.y = q[0][1];
    out.ux = (q[1][0] - q[0][0]) / out.length;
    out.uy = (q[1][1] - q[0][1]) / out.length;
    out.vx = -out.uy;
    out.vy = out.ux;
    if ((q[2][0] - q[0][0]) * out.vx + (q[2][1] - q[0][1]) * out.vy < 0) {
        out.vx = -out.vx;
        out.vy = -out.vy;
    }
    // The corners stand 0.9 of a height out from the first line's top (ZoneOfRun).
    out.lines[0] = 1.4 * zone.height;
    out.lines[1] = out.lines[0] + zone.spacing;
    return true;
}

// The grey at (along, across) of a part's frame, the mean of the 3 x 3 pixels round it (the
// sensor's noise and a JPEG's blocks a third as deep).
int FrameGrey(const CRawImage& photo, const PartFrame& f, double along, double across) {
    const int x = static_cast<int>(std::lround(f.x + along * f.ux + across * f.vx));
    const int y = static_cast<int>(std::lround(f.y + along * f.uy + across * f.vy));
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += GreyAt(photo, x + dx, y + dy);
    return (sum + 4) / 9;
}

// Whether a character's place of a line (its centre at `along`, the line's centre `across`) holds
// ink: its darkest grey under the paper round it (the brightest grey a pitch either way along
// the line) by more than twice as much as the paper between the two lines at that place varies
// (its brightest less its darkest there, the same width along): a glare band that faded the
// characters into the paper lifts their ink and its paper alike and leaves the noise as it is.
bool InkAtPlace(const CRawImage& photo, const PartFrame& f, double along, double across, double pitch, double height,
                double between) {
    int ink = 255, paper = 0, blankLow = 255, blankHigh = 0;
    for (double a = along - pitch; a <= along + pitch; a += 1)
        for (double v = across - 0.45 * height; v <= across + 0.45 * height; v += 1) {
            const int g = FrameGrey(photo, f, a, v);
            paper = std::max(paper, g);
            if (std::fabs(a - along) <= 0.35 * pitch) ink = std::min(ink, g);
        }
    for (double a = along - 0.35 * pitch; a <= along + 0.35 * pitch; a += 1)
        for (double v = between - 0.2 * height; v <= between + 0.2 * height; v += 1) {
            const int g = FrameGrey(photo, f, a, v);
            blankLow = std::min(blankLow, g);
            blankHigh = std::max(blankHigh, g);
        }
    return paper - ink > 2 * std::max(1, blankHigh - blankLow);
}

// How many characters' places past one end of a part of a zone's two lines (forward: past its
// last character) hold ink, one after the other; at most `most`.  A place holds ink where both
// lines show it there, or, after such a place, where one does and both show it at the next place
// on (the character under the middle of a glare band faded the most, its other line's seen).
int PlacesRunOn(const CRawImage& photo, const PartFrame& f, const PhotoZone& part, bool forward, int most) {
    const double p = part.pitch, h = part.height;
    // The end characters' centres: the corners stand kZoneMarginAlong pitches out from the ink,
    // a glyph some seven tenths of a pitch wide.
    const double first = kZoneMarginAlong * p + 0.35 * p, last = f.length - first;
    const double between = (f.lines[0] + f.lines[1]) / 2;
    // The lines that show ink at place k past the end (1: the first line, 2: the second).
    const auto inked = [&](int k) {
        const double at = forward ? last + k * p : first - k * p;
        return (InkAtPlace(photo, f, at, f.lines[0], p, h, between) ? 1 : 0) |
               (InkAtPlace(photo, f, at, f.lines[1], p, h, between) ? 2 : 0);
    };
    int run = 0;
    for (int next = inked(1); run < most; ++run) {
        const int here = next;
        next = run + 2 <= most ? inked(run + 2) : 0;
        if (here != 3 && (here == 0 || next != 3 || run == 0)) break;
    }
    return run;
}

// A part of a zone's two lines (PartOfAZone) reached over its layout's length: the characters'
// places past its ends that hold ink on both lines (PlacesRunOn) counted with its own, the
// corners carried out over them where the count fits one layout of two lines, and the zone left
// without a layout where it fits none or both (the lines' length is then not told), or where the
// part as found fits that layout already (it is a candidate of that layout itself).
void ReachOver(const CRawImage& photo, PhotoZone& part) {
    const unsigned own = part.layouts;
    part.layouts = 0;
    PartFrame f;
    if (!FrameOfPart(part, f)) return;
    const int most = kZoneRoad.fits44To - part.characters;
    const int after = PlacesRunOn(photo, f, part, true, most), before = PlacesRunOn(photo, f, part, false, most - after);
    const int characters = part.characters + after + before;
    const unsigned layouts = LayoutsFitting(2, characters);
    if ((layouts != kFitsTwoOf36 && layouts != kFitsTwoOf44) || (layouts & own) != 0) return;
    const int length = layouts == kFitsTwoOf36 ? 36 : 44;
    // The layout's length laid from the places counted past the end that ran on less, out past
    // the other (its count may stop short, or run a place past the zone's end onto other print).
    const int from = after >= before ? before : after, to = length - part.characters - from;
    const double forward = (after >= before ? to : from) * part.pitch;
    const double backward = (after >= before ? from : to) * part.pitch;
    for (int i = 0; i < 4; ++i) {
        const double by = i % 2 ? forward : -backward;
        part.corners[i][0] += by * f.ux;
        part.corners[i][1] += by * f.uy;
    }
    part.characters = length;
    part.layouts = layouts;
}

// The zones of a photograph (8 or 24 bits, of a size the search takes), its copies' greys taken as
// `levels` asks; flat tells whether its working copy is of a frame lit flat (LitFlat).
std::vector<PhotoZone> ZonesOfPhotograph(const CRawImage& photo, int factor, Levels levels, bool& flat) {
    std::vector<PhotoZone> zones;
    const double pixels = static_cast<double>(photo.m_nWidth) * photo.m_nHeight;
    // A small photograph (a thumbnail, a frame squeezed for sending) prints its characters a few
    // pixels high, below the marks' smallest size: its copy is enlarged by the whole factor that
    // keeps it within the working size, up to four.
    const int enlarge = factor > 1 ? 1 : std::min(kZoneRoad.maxEnlargement, static_cast<int>(std::sqrt(kZoneRoad.workingPixels / pixels)));
    const Grey grey = enlarge > 1 ? Enlarged(Reduced(photo, 1), enlarge) : Reduced(photo, factor);
    const double scale = enlarge > 1 ? 1.0 / enlarge : factor;
    CopyMarks working;
    SearchGrey(grey, scale, 0, 0, zones, levels, kZoneRoad.markRadius, &working);
    flat = working.flat;
    std::vector<PhotoZone> reached;
    MoveReached(zones, reached);
    // A reduced copy can run a blurred line's characters together: a zone that lacks a line is
    // looked for again closer.
    if (factor > 1) LookCloserWhereCountedShort(photo, zones, factor, levels);
    if (!AnyFits(zones)) {
        std::vector<PhotoZone> again = LookedAgain(photo, grey, scale, enlarge > 1, levels);
        MoveReached(again, reached);
        if (!again.empty()) zones = std::move(again);
    }
    // A zone photographed small in a large frame (a page's zone some 10 to 14 pixels a character
    // in a frame of 8 or 12 megapixels) stands a few working pixels a character in the working
    // copy, its characters run together, and no line of it is found.  Where no zone of a layout
    // was found at a pitch the copy resolves (kZoneRoad.resolvedPitch), the photograph is searched
    // again at twice the resolution, and again, down to its own pixels; where the next copy would
    // hold more than kZoneRoad.finestPixels, the last is the copy of that many pixels instead (a
    // frame of 8 or 12 megapixels some 1.4 or 1.7 times smaller than its own size, where half its
    // size stands a zone of 10 pixels a character at 5, run together).  The zones found there
    // first, those of the coarser copies that lie elsewhere after them.
    // The finer copies are searched only where the working copy shows a zone it does not resolve
    // or a row of small print that may be one (ShowsSmallPrint): a frame whose print it resolves
    // throughout (a document photographed close, its zone not found for other reasons: a dark
    // phone frame's) takes no finer copy.  A frame lit flat searched with its copies stretched takes
    // them wherever no zone is resolved: its working copy stretched to its few levels shows a zone
    // too small to resolve as a frame of full contrast does, its characters run together into marks
    // a line long, with no row of small marks to tell it by.  A dark frame's finer copies are
    // brightened to its brightest thousandth (DarkPaper): the small document they look for (a card
    // whose zone stands at a pitch of 10 or 11 in a 12-megapixel frame covers some seven thousandths
    // of it, on a darker table) has its paper over the frame's brightest hundredth, and brightened
    // to that would lose it and its ink's lighter part, all of a small zone's blurred strokes, to
    // white.
    const bool smallPrint =
        factor > 1 && !ResolvedZone(photo, zones, factor) && (!zones.empty() || (levels == Levels::kStretched && flat) || ShowsSmallPrint(working));
    working = CopyMarks{};
    // The zones a copy resolves stand where the finer copies are searched all the same (print
    // beside a smaller zone, a zone whose fillers a blur hides): a finer copy finds them again,
    // measured no better.
    std::vector<PhotoZone> resolved;
    for (const PhotoZone& zone : zones)
        if (ResolvedAt(zone, factor)) resolved.push_back(zone);
    // smallPrint says the working copy resolves no zone; each finer copy's zones are asked after
    // its search.
    for (int at = factor; smallPrint && at > 1;) {
        const int next = (at + 1) / 2;
        std::vector<PhotoZone> closer;
        if (pixels / (static_cast<double>(next) * next) <= kZoneRoad.finestPixels) {
            closer = SearchAtFactor(photo, next, levels, DarkPaper::kBrightThousandth);
            at = next;
        } else {
            // A copy hardly finer than the last shows nothing the last did not.
            const double finest = std::sqrt(pixels / kZoneRoad.finestPixels);
            if (finest > kZoneRoad.finerCopyAtMost * at) break;
            SearchGrey(ReducedBy(photo, finest), finest, 0, 0, closer, levels, kZoneRoad.markRadius, nullptr,
                       DarkPaper::kBrightThousandth);
            // A zone that lacks a line is looked for again in the photograph's own pixels.
            LookCloserWhereCountedShort(photo, closer, 2, levels);
            at = 1;
        }
        MoveReached(closer, reached);
        TakeFinerZones(zones, std::move(closer), at, resolved);
        if (ResolvedZone(photo, zones, at)) break;
    }
    AddReached(zones, reached);
    return zones;
}

}  // namespace

unsigned LayoutsFitting(int lines, int characters) {
    const auto within = [characters](int from, int to) { return characters >= from && characters <= to; };
    if (lines == 3) return within(kZoneRoad.fits30From, kZoneRoad.fits30To) ? kFitsThreeOf30 : 0;
    if (lines != 2) return 0;
    return (within(kZoneRoad.fits44From, kZoneRoad.fits44To) ? kFitsTwoOf44 : 0u) |
           (within(kZoneRoad.fits36From, kZoneRoad.fits36To) ? kFitsTwoOf36 : 0u);
}

std::vector<PhotoZone> FindPhotoZones(const CRawImage& photo) {
    std::vector<PhotoZone> zones;
    if (photo.IsEmpty() || (photo.m_nBitCount != 8 && photo.m_nBitCount != 24)) return zones;
    const double pixels = static_cast<double>(photo.m_nWidth) * photo.m_nHeight;
    const int factor = std::max(1, static_cast<int>(std::ceil(std::sqrt(pixels / kZoneRoad.workingPixels))));
    if (photo.m_nWidth / factor < 64 || photo.m_nHeight / factor < 32) return zones;
    bool flat = false;
    zones = ZonesOfPhotograph(photo, factor, Levels::kAsTaken, flat);
    // A frame lit flat (LitFlat: a flat light, its whole frame within a few tens of levels) whose
    // copies show no zone of a layout as they stand is searched again with each copy stretched to
    // its own span (Stretched): a small zone's ink, blurred into its paper in a reduced copy, then
    // stands under its neighbourhood by its share of the frame's contrast, as under a usual light.
    if (flat && !AnyFits(zones))
        if (std::vector<PhotoZone> stretched = ZonesOfPhotograph(photo, factor, Levels::kStretched, flat); AnyFits(stretched))
            zones = std::move(stretched);
    for (PhotoZone& zone : zones)
        if (zone.reached) ReachOver(photo, zone);
    zones.erase(std::remove_if(zones.begin(), zones.end(), [](const PhotoZone& zone) { return zone.reached && zone.layouts == 0; }),
                zones.end());
    for (PhotoZone& zone : zones) {
        const DatesSeen seen = DatesPrintedIn(photo, zone);
        zone.datesPrinted = seen.printed;
        zone.oneDatePrinted = seen.onePrinted;
    }
    std::sort(zones.begin(), zones.end(), [](const PhotoZone& a, const PhotoZone& b) { return a.marks > b.marks; });
    return zones;
}

}  // namespace frontend
