// Joining the marks of a photograph's working copy into lines (PhotoZoneParts.h).
#include "frontend/zone/PhotoZoneParts.h"

#include "foundation/math/Median.h"
#include "frontend/zone/ZoneRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace frontend {
namespace photozone {

using foundation::Median;

// The centres along of a chain's characters (its members in order along): marks that together
// span no more along than three quarters of the characters' height are taken as pieces of one
// character.  A blur down the page fades the bars of an H or an M into the paper and leaves
// their stems as marks of their own, some half a pitch apart; counted as characters, they bring
// the line's median spacing down towards two thirds of its pitch.  The widest glyph spans some
// four fifths of a pitch, two neighbouring glyphs a pitch and more, and a character stands
// about as tall as its pitch or taller.
std::vector<double> CharacterCentres(const std::vector<Mark>& marks, const std::vector<size_t>& members, double height) {
    std::vector<double> centres;
    double u0 = 0, u1 = 0;
    for (size_t k = 0; k < members.size(); ++k) {
        const Mark& m = marks[members[k]];
        if (k && std::max(u1, m.u1) - u0 <= 0.75 * height) {
            u1 = std::max(u1, m.u1);
            continue;
        }
        if (k) centres.push_back((u0 + u1) / 2);
        u0 = m.u0;
        u1 = m.u1;
    }
    if (!members.empty()) centres.push_back((u0 + u1) / 2);
    return centres;
}

namespace {

// A chain's fit, height, pitch, extent and characters from its members (in order along);
// false when it has no pitch.
bool Measure(const std::vector<Mark>& marks, Line& line) {
    std::vector<double> heights, steps;
    double su = 0, sv = 0, suu = 0, suv = 0;
    const double n = static_cast<double>(line.members.size());
    for (size_t k = 0; k < line.members.size(); ++k) {
        const Mark& m = marks[line.members[k]];
        heights.push_back(m.Height());
        su += m.Along();
        sv += m.Across();
        suu += m.Along() * m.Along();
        suv += m.Along() * m.Across();
    }
    const double denominator = n * suu - su * su;
    line.slope = denominator > 0 ? (n * suv - su * sv) / denominator : 0;
    line.intercept = (sv - line.slope * su) / n;
    std::sort(heights.begin(), heights.end());
    line.height = heights[heights.size() * 3 / 4];
    const std::vector<double> centres = CharacterCentres(marks, line.members, line.height);
    for (size_t k = 1; k < centres.size(); ++k) steps.push_back(centres[k] - centres[k - 1]);
    line.pitch = Median(steps);
    line.u0 = marks[line.members.front()].u0;
    line.u1 = line.u0;
    for (size_t i : line.members) line.u1 = std::max(line.u1, marks[i].u1);
    if (line.pitch <= 0) return false;
    const double span = centres.back() - centres.front();
    line.characters = static_cast<int>(std::lround(span / line.pitch)) + 1;
    return true;
}

// Drops the marks at either end of a chain that stand more than half as tall again as its
// characters (the three-quarter height of the marks between its ends): the desk's edge showing
// beyond a card whose zone runs nearly to its edge, a logo, the frame's border.  Such a mark
// beginning a chain sets the chain's height to its own, which the characters after it never lower
// (the chain takes in marks about its height, or near it), and the chain then reaches a gap of
// twice its characters' height on to the next such mark past its far end: the line counted
// characters too long is no longer alike the zone's other lines.  At least four marks are kept.
void DropTallEnds(const std::vector<Mark>& marks, std::vector<size_t>& members) {
    if (members.size() < 6) return;
    std::vector<double> heights;
    for (size_t k = 1; k + 1 < members.size(); ++k) heights.push_back(marks[members[k]].Height());
    std::sort(heights.begin(), heights.end());
    const double characters = heights[heights.size() * 3 / 4];
    while (members.size() > 4 && marks[members.front()].Height() > kZoneRoad.tallEndHeight * characters) members.erase(members.begin());
    while (members.size() > 4 && marks[members.back()].Height() > kZoneRoad.tallEndHeight * characters) members.pop_back();
}

// Whether y, starting where x ends, is a run of a zone line's fillers carrying x on (or x the run
// that y's characters carry on): '<' stands about two thirds as tall as the characters and is
// centred on their line, so a chain that meets the fillers first (a line followed from its end,
// its direction taken half a turn round) takes them for a line of its own, shorter than the
// characters', which the characters are then too tall to join.  Close after, at the characters'
// pitch and on their centre line.
bool FillersCarryOn(const Line& x, const Line& y) {
    const double H = std::max(x.height, y.height), low = std::min(x.height, y.height);
    if (low < 0.5 * H || low > 0.75 * H) return false;
    const double gap = y.u0 - x.u1;
    if (gap < -0.3 * H || gap > 1.5 * H) return false;
    if (std::fabs(x.pitch - y.pitch) > 0.1 * std::max(x.pitch, y.pitch)) return false;
    const double at = (x.u1 + y.u0) / 2;
    return std::fabs(x.AcrossAt(at) - y.AcrossAt(at)) <= 0.2 * H;
}

bool Beside(const Line& a, const Line& b);

// Whether a line running from x's first character to y's last, at the pitch of z (fitted over z's
// length), holds as many characters as a zone's line of a layout z's length fits: 44, 36 or 30.
bool OfZoneLength(const std::vector<Mark>& marks, const Line& x, const Line& y, const Line& z) {
    const double pitch = FittedPitch(marks, z);
    if (pitch <= 0) return false;
    const double first = CharacterCentres(marks, x.members, x.height).front();
    const double last = CharacterCentres(marks, y.members, y.height).back();
    const int characters = static_cast<int>(std::lround((last - first) / pitch)) + 1;
    const struct {
        int length, from, to;
    } layouts[] = {{44, kZoneRoad.fits44From, kZoneRoad.fits44To},
                   {36, kZoneRoad.fits36From, kZoneRoad.fits36To},
                   {30, kZoneRoad.fits30From, kZoneRoad.fits30To}};
    for (const auto& layout : layouts)
        if (characters == layout.length && z.characters >= layout.from && z.characters <= layout.to) return true;
    return false;
}

// The lines that can bridge a wide gap between two pieces (Bridged): 30 characters or more long,
// as every zone's line is.
std::vector<size_t> BridgingLines(const std::vector<Line>& lines) {
    std::vector<size_t> out;
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].characters >= kZoneRoad.bridgeCharacters && lines[k].members.size() >= kZoneRoad.longLineMarks) out.push_back(k);
    return out;
}

// Whether a zone's line (one of `bridging`, BridgingLines) runs beside both pieces x and y (x
// before y along) from the start of the one to the end of the other, within two pitches, as the
// other line of a zone runs beside a line that something over it broke apart: a finger or a
// blurred object hiding more characters than the gap JoinBrokenPieces allows.  A zone's lines
// begin and end together, so the other line shows that the line runs on there; pieces of other
// print a wide gap apart have no such line beside them.  The pieces joined make a line of the
// zone's own, at its pitch and of its length (OfZoneLength): a row of other print in pieces a line
// spacing beside the zone (a caption at its left end, a date at its right) is joined only where it
// spans exactly a zone line's characters; one a character longer or shorter stays in pieces, and
// the zone's lines are not taken for three with it.
bool Bridged(const std::vector<Mark>& marks, const Line& x, const Line& y, const std::vector<Line>& lines,
             const std::vector<size_t>& bridging) {
    for (size_t k : bridging) {
        const Line& z = lines[k];
        if (&z == &x || &z == &y) continue;
        const double reach = 2 * z.pitch;
        if (z.u0 > x.u0 + reach || z.u1 < y.u1 - reach) continue;
        if (Beside(x, z) && Beside(y, z) && OfZoneLength(marks, x, y, z)) return true;
    }
    return false;
}

// Whether pieces x and y (x before y along) are one line of a zone broken together with the line
// beside it: a glare spot or a stamp over the middle of a zone takes out the characters of each
// of its lines over about the same stretch, and every line falls into a piece before it and one
// after it, too far apart to be joined and with no whole line beside to bridge them (Bridged).
// Joined where the pieces beside them (x2 beside x, y2 beside y, on one line) begin and end as
// x and y do, within three pitches (a zone's lines begin and end together), their gap overlapping
// x's and y's, and the line from x's first character to y's last holds a zone line's characters
// at the pieces' pitch.  Pieces of a few characters are no such lines.
bool BrokenTogether(const std::vector<Mark>& marks, const Line& x, const Line& y, const std::vector<Line>& lines) {
    if (x.characters < kZoneRoad.brokenPieceCharacters || y.characters < kZoneRoad.brokenPieceCharacters) return false;
    const double pitch = (FittedPitch(marks, x) + FittedPitch(marks, y)) / 2;
    if (pitch <= 0) return false;
    const double first = CharacterCentres(marks, x.members, x.height).front();
    const double last = CharacterCentres(marks, y.members, y.height).back();
    const int characters = static_cast<int>(std::lround((last - first) / pitch)) + 1;
    if (characters < kZoneRoad.fits30From || characters > kZoneRoad.fits44To) return false;
    const double reach = 3 * pitch, at = (x.u1 + y.u0) / 2;
    for (const Line& x2 : lines) {
        if (&x2 == &x || &x2 == &y || x2.characters < kZoneRoad.brokenPieceCharacters || std::fabs(x2.u0 - x.u0) > reach ||
            std::fabs(x2.u1 - x.u1) > reach || !Beside(x, x2))
            continue;
        const double side = x2.AcrossAt(at) - x.AcrossAt(at);
        for (const Line& y2 : lines) {
            if (&y2 == &x || &y2 == &y || &y2 == &x2 || y2.characters < kZoneRoad.brokenPieceCharacters ||
                std::fabs(y2.u0 - y.u0) > reach || std::fabs(y2.u1 - y.u1) > reach || !Beside(y, y2))
                continue;
            const double H = std::max(x2.height, y2.height);
            if (std::max(x.u1, x2.u1) >= std::min(y.u0, y2.u0) || std::fabs(x2.AcrossAt(at) - y2.AcrossAt(at)) > 0.4 * H ||
                (y2.AcrossAt(at) - y.AcrossAt(at)) * side <= 0)
                continue;
            return true;
        }
    }
    return false;
}

// Whether the gap from piece x to piece y (x before y along) holds blank places: more than
// kZoneRoad.blankPlaces pitches of paper, where a character lost to blur or a faint stroke
// leaves about one.
bool BlankPlaces(const Line& x, const Line& y) {
    const double pitch = std::max(x.pitch, y.pitch);
    return pitch > 0 && y.u0 - x.u1 > kZoneRoad.blankPlaces * pitch;
}

// Whether x and y joined (x before y along) span no more characters than a zone's longest line
// may count (kZoneRoad.fits44To), at the pitch of the piece of more characters: a stamp or a
// glare spot over a few characters of a line leaves pieces that make one line of a zone's length
// at most, while two zones side by side, or a zone and a zone-like line beside it on its
// baselines, make a line far longer.
bool WithinZoneLength(const std::vector<Mark>& marks, const Line& x, const Line& y) {
    const double pitch = FittedPitch(marks, x.characters >= y.characters ? x : y);
    if (pitch <= 0) return false;
    const double first = CharacterCentres(marks, x.members, x.height).front();
    const double last = CharacterCentres(marks, y.members, y.height).back();
    return std::lround((last - first) / pitch) + 1 <= kZoneRoad.fits44To;
}

// Whether piece y carries on line x: it starts a few characters after x ends, in x's line, at
// its height and pitch (over a wider gap where a zone's line beside both bridges it, or where the
// line beside is broken over the same gap, BrokenTogether); or it is a
// run of fillers with the characters it follows or leads to (FillersCarryOn).
bool CarriesOn(const std::vector<Mark>& marks, const Line& x, const Line& y, const std::vector<Line>& lines,
               const std::vector<size_t>& bridging) {
    if (FillersCarryOn(x, y)) return true;
    const double H = std::max(x.height, y.height), gap = y.u0 - x.u1;
    if (gap < -0.3 * H || std::fabs(x.height - y.height) > 0.3 * H) return false;
    if (std::fabs(x.pitch - y.pitch) > 0.25 * std::max(x.pitch, y.pitch)) return false;
    const double at = (x.u1 + y.u0) / 2;
    // The shorter piece's mark nearest the gap against the longer line carried on.
    const bool xLonger = x.members.size() >= y.members.size();
    const Line& longer = xLonger ? x : y;
    const Mark& near = marks[xLonger ? y.members.front() : x.members.back()];
    if (std::fabs(x.AcrossAt(at) - y.AcrossAt(at)) > 0.4 * H && std::fabs(longer.AcrossAt(near.Along()) - near.Across()) > 0.4 * H)
        return false;
    // Last, as it looks through the long lines: a wide gap is bridged by a zone line beside both.
    return (gap <= kZoneRoad.joinGap * H && (!BlankPlaces(x, y) || WithinZoneLength(marks, x, y))) ||
           Bridged(marks, x, y, lines, bridging) || BrokenTogether(marks, x, y, lines);
}

// Pieces of one line that a stamp, a glare spot or a fold broke apart, joined (CarriesOn).  Each
// line in turn, in order along, takes in every piece that carries it on, looked at again after
// each join; passes over the lines are repeated until one joins nothing (a line grown long can
// bridge a gap an earlier line could not join over).  A join costs a look along the lines, not a
// new pass: a page of hundreds of pieces on many rows stays within a few passes.
void JoinBrokenPieces(const std::vector<Mark>& marks, std::vector<Line>& lines) {
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.u0 < b.u0; });
    std::vector<size_t> bridging = BridgingLines(lines);
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t a = 0; a < lines.size(); ++a)
            for (size_t b = 0; b < lines.size(); ++b) {
                if (a == b || !CarriesOn(marks, lines[a], lines[b], lines, bridging)) continue;
                const Line& x = lines[a];
                const Line& y = lines[b];
                Line merged;
                merged.members = x.members;
                merged.members.insert(merged.members.end(), y.members.begin(), y.members.end());
                if (!Measure(marks, merged)) continue;
                merged.joins = x.joins;
                merged.joins.push_back(x.members.size());
                for (size_t j : y.joins) merged.joins.push_back(x.members.size() + j);
                lines[a] = std::move(merged);
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(b));
                if (b < a) --a;
                bridging = BridgingLines(lines);
                joined = true;
                b = static_cast<size_t>(-1);  // the grown line against every piece again
            }
    }
}

// Whether b runs beside a as a zone's next line would: parallel, at the zone's line spacing
// from it (either side), of its height and pitch.
bool Beside(const Line& a, const Line& b) {
    const double H = std::max(a.height, b.height);
    if (std::fabs(a.height - b.height) > 0.3 * H || std::fabs(a.slope - b.slope) >= kZoneRoad.parallelSlope) return false;
    if (std::fabs(a.pitch - b.pitch) > 0.2 * std::max(a.pitch, b.pitch)) return false;
    const double mid = (std::max(a.u0, b.u0) + std::min(a.u1, b.u1)) / 2;
    const double spacing = std::fabs(b.AcrossAt(mid) - a.AcrossAt(mid));
    return spacing > kZoneRoad.lineSpacingFrom * H && spacing < kZoneRoad.besideSpacingTo * H;
}

// Whether a mark too big for a character of the line (its box more than one and a half of the
// characters' height, as a shade's edge running across many lines) crosses the line's band at u
// along it, within `reach` either way: the mark that took in the character whose place u is.
// Looked for on the line's fit and a quarter of the characters' height either side of it; labels
// are the marks' (index + 1) in a working copy w pixels wide, the text running along (c, s).
bool EdgeCrossesAt(const std::vector<Mark>& marks, const Labels& labels, int w, double c, double s,
                   const Line& line, double u, double reach) {
    const int h = w > 0 ? static_cast<int>(labels.size() / static_cast<size_t>(w)) : 0;
    const double H = line.height;
    for (double a = u - reach; a <= u + reach; a += 1)
        for (double dv = -0.25 * H; dv <= 0.25 * H; dv += 0.25 * H) {
            const double v = line.AcrossAt(a) + dv;
            const int x = static_cast<int>(std::lround(a * c - v * s)), y = static_cast<int>(std::lround(a * s + v * c));
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const int32_t label = labels[static_cast<size_t>(y) * w + x];
            if (label > 0 && marks[static_cast<size_t>(label - 1)].Size() > 1.5 * H) return true;
        }
    return false;
}

}  // namespace

// A line's pitch fitted over its whole length: each character (CharacterCentres) numbered by the
// characters it stands on from the one before it, the pitch the slope of
// their places over their numbers.  The median spacing of neighbouring marks is as coarse as the
// copy's pixels and a glyph's width about its cell; across a line of thirty characters and
// more, the fit is some ten times finer, so a zone's pitch comes out alike from copies of any
// size.  The median where the fit strays from it by more than a tenth.
double FittedPitch(const std::vector<Mark>& marks, const Line& line) {
    const std::vector<double> centres = CharacterCentres(marks, line.members, line.height);
    if (line.pitch <= 0 || centres.size() < 8) return line.pitch;
    double n = 0, sk = 0, su = 0, skk = 0, sku = 0, k = 0;
    for (size_t i = 0; i < centres.size(); ++i) {
        const double u = centres[i];
        if (i) k += std::round((u - centres[i - 1]) / line.pitch);
        n += 1;
        sk += k;
        su += u;
        skk += k * k;
        sku += k * u;
    }
    const double denominator = n * skk - sk * sk;
    if (denominator <= 0) return line.pitch;
    const double fitted = (n * sku - sk * su) / denominator;
    return std::fabs(fitted - line.pitch) <= 0.1 * line.pitch ? fitted : line.pitch;
}

// Chains the marks (sorted by where they start along) into lines.
std::vector<Line> Chain(const std::vector<Mark>& marks, std::vector<size_t> kept) {
    std::sort(kept.begin(), kept.end(), [&marks](size_t a, size_t b) { return marks[a].u0 < marks[b].u0; });
    struct Open {
        std::vector<size_t> members;
        double height;
    };
    std::vector<Open> open, closed;
    for (size_t i : kept) {
        const Mark& m = marks[i];
        int best = -1;
        double bestCost = 1e9;
        for (size_t k = 0; k < open.size(); ++k) {
            const Mark& last = marks[open[k].members.back()];
            const double H = open[k].height;
            const double gap = m.u0 - last.u1, dv = std::fabs(m.Across() - last.Across());
            if (gap < -0.3 * H || gap > kZoneRoad.chainGap * H || dv > kZoneRoad.chainAcross * H) continue;
            if (m.Height() > kZoneRoad.chainTallest * H || m.Height() < kZoneRoad.chainLowest * H) continue;
            const double cost = dv / H + 0.3 * std::max(0.0, gap) / H;
            if (cost < bestCost) {
                bestCost = cost;
                best = static_cast<int>(k);
            }
        }
        if (best < 0) {
            open.push_back(Open{{i}, m.Height()});
        } else {
            Open& line = open[best];
            line.members.push_back(i);
            if (m.Height() > 0.7 * line.height) line.height = 0.8 * line.height + 0.2 * std::max(line.height * 0.7, m.Height());
        }
        // Lines that the marks have left behind are closed.
        for (size_t k = 0; k < open.size();) {
            if (marks[open[k].members.back()].u1 < m.u0 - 3 * open[k].height) {
                if (open[k].members.size() >= 4) closed.push_back(std::move(open[k]));
                open[k] = std::move(open.back());
                open.pop_back();
            } else {
                ++k;
            }
        }
    }
    for (Open& o : open)
        if (o.members.size() >= 4) closed.push_back(std::move(o));
    std::vector<Line> lines;
    for (Open& o : closed) {
        Line line;
        line.members = std::move(o.members);
        DropTallEnds(marks, line.members);
        if (Measure(marks, line)) lines.push_back(std::move(line));
    }
    JoinBrokenPieces(marks, lines);
    return lines;
}

// A zone's lines begin and end together (fillers fill each to its full length).  A piece that
// the joining took into a line from beyond its neighbours' ends (other print that happens to lie
// on the line carried on: a signature, a number on the card beside) is cut off again where that
// brings the line's end to its neighbour's, the neighbour a long line beside it.
void TrimToNeighbours(const std::vector<Mark>& marks, std::vector<Line>& lines) {
    for (Line& a : lines) {
        for (bool cut = true; cut && !a.joins.empty();) {
            cut = false;
            for (const Line& b : lines) {
                if (&b == &a || b.members.size() < kZoneRoad.longLineMarks || !Beside(a, b)) continue;
                const double reach = 2 * std::max(a.pitch, b.pitch);
                Line trimmed;
                const size_t first = a.joins.front(), last = a.joins.back();
                // The first piece ends before b begins, or the last begins after b ends.
                if (marks[a.members[first - 1]].u1 < b.u0 && std::fabs(marks[a.members[first]].u0 - b.u0) < reach) {
                    trimmed.members = std::vector<size_t>(a.members.begin() + static_cast<std::ptrdiff_t>(first), a.members.end());
                    for (size_t j = 1; j < a.joins.size(); ++j) trimmed.joins.push_back(a.joins[j] - first);
                } else if (marks[a.members[last]].u0 > b.u1 && std::fabs(marks[a.members[last - 1]].u1 - b.u1) < reach) {
                    trimmed.members = std::vector<size_t>(a.members.begin(), a.members.begin() + static_cast<std::ptrdiff_t>(last));
                    for (size_t j = 0; j + 1 < a.joins.size(); ++j) trimmed.joins.push_back(a.joins[j]);
                } else {
                    continue;
                }
                if (trimmed.members.size() < 4 || !Measure(marks, trimmed)) continue;
                a = std::move(trimmed);
                cut = true;
                break;
            }
        }
    }
}

// A long line carried on past a character lost at either end: a shadow's edge crossing the line
// (the edge of a window blind's shade) is a mark of its own, as tall as many lines, that takes in
// the characters it crosses, and the chain breaks at the gap; the few characters past it are too
// few to chain and are left out, and a zone short of its last characters is counted too short for
// its layout.  The line takes in, one at a time, a mark on its run (its centre within a third of
// the characters' height of the line's fit) of a character's height and width whose centre stands
// one pitch beyond the line's end character, or two or three where characters were lost between
// (a mark too big for a character crosses the line at each place skipped, EdgeCrossesAt), within
// a fifth of a pitch; of the marks at both ends the one nearest its place first.  Paper past a
// line's end is where it ends: a card's or the page's edge a few pitches on, broken into marks of
// a character's size, is no character of it.  A zone's line is at most 44 characters long, so the
// line stops there: a speck or the page's edge beside a line stands off its pitch and does not
// take a character's place.
void CarryOnLines(const std::vector<Mark>& marks, const std::vector<size_t>& kept, const Labels& labels, int w,
                  double c, double s, std::vector<Line>& lines) {
    for (Line& line : lines) {
        if (line.characters < kZoneRoad.longLineCharacters || line.members.size() < kZoneRoad.longLineMarks || line.pitch <= 0) continue;
        const double p = line.pitch, H = line.height;
        const std::vector<double> centres = CharacterCentres(marks, line.members, H);
        double ends[2] = {centres.front(), centres.back()};
        while (line.characters < 44) {
            size_t best = marks.size();
            int bestSide = 0;
            double bestOff = kZoneRoad.carryOffPitch;
            for (size_t i : kept) {
                const Mark& m = marks[i];
                if (m.Height() < 0.35 * H || m.Height() > 1.3 * H || m.u1 - m.u0 > 1.2 * p) continue;
                if (std::fabs(m.Across() - line.AcrossAt(m.Along())) > 0.35 * H) continue;
                for (int side = 0; side < 2; ++side) {
                    const double steps = (side ? m.Along() - ends[1] : ends[0] - m.Along()) / p;
                    if (steps < 0.5 || steps > 3.5) continue;
                    const double off = std::fabs(steps - std::round(steps));
                    if (off > bestOff) continue;
                    // Each place skipped between the end character and the mark holds a
                    // character lost to a mark too big for one.
                    const int places = static_cast<int>(std::lround(steps));
                    bool lost = true;
                    for (int k = 1; k < places && lost; ++k)
                        lost = EdgeCrossesAt(marks, labels, w, c, s, line, ends[side] + (m.Along() - ends[side]) * k / places,
                                             0.3 * p);
                    if (!lost) continue;
                    best = i;
                    bestSide = side;
                    bestOff = off;
                }
            }
            if (best == marks.size()) break;
            Line carried = line;
            if (bestSide) {
                carried.members.push_back(best);
            } else {
                carried.members.insert(carried.members.begin(), best);
                for (size_t& j : carried.joins) ++j;
            }
            if (!Measure(marks, carried) || carried.characters > 44) break;
            line = std::move(carried);
            ends[bestSide] = marks[best].Along();
        }
    }
}

}  // namespace photozone
}  // namespace frontend
