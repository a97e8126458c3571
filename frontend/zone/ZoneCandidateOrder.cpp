// The order of the zone road's candidates (ZoneCandidateOrder.h).
#include "frontend/zone/ZoneCandidateOrder.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

// A candidate's frame: its top-left corner, the unit vector along its lines and the one across
// them towards its bottom, its length along and its depth across.
struct CandidateFrame {
    double x = 0, y = 0;
    double ux = 1, uy = 0, vx = 0, vy = 1;
    double length = 0, depth = 0;
};

bool FrameOf(const ZoneCandidate& zone, CandidateFrame& out) {
    const double(&q)[4][2] = zone.corners;
    const double ax = q[1][0] - q[0][0], ay = q[1][1] - q[0][1];
    const double length = std::hypot(ax, ay);
    if (!(length > 0)) return false;
    out.x = q[0][0];
    out.y = q[0][1];
    out.ux = ax / length;
    out.uy = ay / length;
    out.length = length;
    // Across: from the top edge towards the bottom one, the part of the left side standing
    // square to the lines.
    const double cx = q[2][0] - q[0][0], cy = q[2][1] - q[0][1];
    const double along = cx * out.ux + cy * out.uy;
    const double sx = cx - along * out.ux, sy = cy - along * out.uy;
    const double depth = std::hypot(sx, sy);
    if (!(depth > 0)) return false;
    out.vx = sx / depth;
    out.vy = sy / depth;
    // The bottom edge's farther corner sets the depth (a zone seen at a slant is no rectangle).
    for (int i = 2; i < 4; ++i) out.depth = std::max(out.depth, (q[i][0] - q[0][0]) * out.vx + (q[i][1] - q[0][1]) * out.vy);
    return out.depth > 0;
}

}  // namespace

bool ZoneLike(const ZoneCandidate& candidate) {
    return candidate.lines > 0 && candidate.characters > 0 &&
           candidate.marks >= kZoneRoad.zoneLikeMarks * candidate.lines * candidate.characters;
}

CandidatesAfter CandidatesUnder(const std::vector<ZoneCandidate>& candidates, size_t which) {
    CandidatesAfter out;
    CandidateFrame frame;
    if (which >= candidates.size() || !FrameOf(candidates[which], frame)) return out;
    // Lines of one direction, either way round: their directions' sine within that of 10 degrees.
    const double parallel = std::sin(10.0 * 3.14159265358979323846 / 180.0);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i == which || !ZoneLike(candidates[i])) continue;
        CandidateFrame other;
        if (!FrameOf(candidates[i], other) || std::fabs(frame.ux * other.uy - frame.uy * other.ux) > parallel) continue;
        double across = 0, lowest = 1e300, highest = -1e300;
        for (const auto& corner : candidates[i].corners) {
            const double dx = corner[0] - frame.x, dy = corner[1] - frame.y;
            across += (dx * frame.vx + dy * frame.vy) / 4;
            const double along = dx * frame.ux + dy * frame.uy;
            lowest = std::min(lowest, along);
            highest = std::max(highest, along);
        }
        const bool alongside = highest > 0 && lowest < frame.length;
        // Next to it: its centre within two of its depths past its edge, a row up to two and a
        // half depths on (the tables of zone-like pairs seen stand theirs 1.2 to 1.9 apart).
        if (alongside && across < 0 && across >= -2 * frame.depth) ++out.nextOver;
        if (alongside && across > frame.depth && across <= 3 * frame.depth) ++out.nextUnder;
        if (across <= frame.depth) continue;
        ++out.beyond;
        if (alongside) ++out.under;
    }
    return out;
}

std::vector<size_t> ReadingOrder(const std::vector<ZoneCandidate>& candidates, const std::vector<ZoneLayout>& layouts) {
    std::vector<size_t> order;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (std::any_of(layouts.begin(), layouts.end(), [&](const ZoneLayout& layout) { return FitsLayout(candidates[i], layout); }))
            order.push_back(i);
    std::vector<CandidatesAfter> after(candidates.size());
    for (const size_t i : order) after[i] = CandidatesUnder(candidates, i);
    // The zone-like candidates next to a candidate on the side of its column that holds fewer:
    // none at either end.
    const auto fromEnd = [&after](size_t i) { return std::min(after[i].nextUnder, after[i].nextOver); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (fromEnd(a) != fromEnd(b)) return fromEnd(a) < fromEnd(b);
        // A zone reached over its layout's length from a zone-like part of it (PhotoZone::reached)
        // after the zone-like candidates found whole, before the others.
        const auto rank = [&](size_t i) { return candidates[i].reached ? 1 : ZoneLike(candidates[i]) ? 0 : 2; };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        if (candidates[a].datesPrinted != candidates[b].datesPrinted) return candidates[a].datesPrinted;
        if (candidates[a].oneDatePrinted != candidates[b].oneDatePrinted) return candidates[a].oneDatePrinted;
        if (after[a].under != after[b].under) return after[a].under < after[b].under;
        if (after[a].beyond != after[b].beyond) return after[a].beyond < after[b].beyond;
        return candidates[a].marks > candidates[b].marks;
    });
    return order;
}

}  // namespace frontend
