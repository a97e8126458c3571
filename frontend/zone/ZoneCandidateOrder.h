// The order in which the zone road reads its candidates (the Choose stage of ZoneRoad.h), and
// the bound on its work.
//
// A page can hold many candidates of a zone's shape: a table or dense print in OCR-B, lines of
// a zone's length with runs of fillers, each found as two alike lines.  The road reads them one
// by one until a reading is complete and sure, within a bound on its template readings
// (kZoneRoad.zoneReadings); which candidate is read first decides whether the zone is read
// within it.  Before anything is read, a zone tells itself from other print by four measures of
// the locator's own marks:
//   - it stands at an end of the zone-like print of its column: a zone heads a table of
//     zone-like pairs printed under it or ends one printed above it, and is never one of the
//     rows between (a column's first and last rows are read before its middle ones, whichever
//     end the zone takes; the measures below tell a column's two ends apart only where the
//     photograph shows them, and a zone printed small, or pairs whose fillers a glare left
//     untold, show nothing);
//   - its lines are full: a mark at every character's place (fillers fill a zone's fields and
//     lines), where other print leaves blanks between its words (ZoneLike);
//   - its line of dates holds digits where its layout prints the dates and their check digits,
//     no filler (PhotoZone::datesPrinted, told by the fillers' chevrons in the photograph's own
//     pixels): lines of other print in OCR-B with runs of fillers hold fillers there more often
//     than not, so a zone above a table of such pairs is read before the pairs that the next
//     measure would put first; and where a date prints its unknown parts as fillers (a birth
//     date 83<<<<), the zone's check digits and its other date are digits still
//     (PhotoZone::oneDatePrinted), where such print seldom runs nine places without a filler;
//   - it is printed at the foot of its page (a passport's data page, a card's back, a visa), and
//     no zone-like print of its direction stands under it; a table of zone-like pairs above it
//     has the zone under every pair of its column.
// Candidates are read those at an end of their column first (the fewest zone-like candidates
// next to them over or under them, across their span along, on whichever side holds fewer),
// then the zone-like, then a zone reached over its layout's length from a zone-like part of its
// lines (PhotoZone::reached), then those whose dates hold no filler, then those whose check
// digits and one date hold none, then the fewest zone-like candidates under them in their own
// reading direction (their top as the locator guessed it) and across their span along, then the
// fewest past them anywhere along, then the most marks (the locator's order).  However many
// pairs a column holds, the zone at its head or foot is read before every row between, and the
// bound is not spent on those rows first.
// It is an order, never a filter: a zone with print under it (a card's two sides scanned one
// under the other) or lines blurred into fewer marks is read all the same, after the others.
#pragma once

#include <cstddef>
#include <vector>

#include "frontend/zone/ZoneRoad.h"

namespace frontend {

// Whether a candidate's lines are full: its marks at least kZoneRoad.zoneLikeMarks of its lines'
// character places.
bool ZoneLike(const ZoneCandidate& candidate);

// The zone-like candidates of `candidates` that stand after candidate `which` in its reading
// direction: of its lines' direction (within 10 degrees either way round), their centre past its bottom edge
// (beyond), and of those the ones whose span along overlaps its own (under); and of those whose
// span along overlaps its own, the ones next to it, their centre within two of its depths (across
// its lines, margins included) before its top edge (nextOver) or past its bottom edge
// (nextUnder): the rows next to it of a table of zone-like print (a row up to two and a half of
// its depths on; the tables seen stand theirs 1.2 to 1.9 apart), not print far up or down its
// page.  None for a candidate that spans nothing or an index past the list.
struct CandidatesAfter {
    int under = 0;
    int beyond = 0;
    int nextOver = 0;
    int nextUnder = 0;
};
CandidatesAfter CandidatesUnder(const std::vector<ZoneCandidate>& candidates, size_t which);

// The candidates that fit one of `layouts` (FitsLayout), as indices into `candidates`, in the
// order the road reads them: those at an end of their column first (the fewer of the zone-like
// candidates next to them over and under them), then the zone-like (ZoneLike), those reached
// over their layout's length after the others of them, then those whose dates hold no
// filler (PhotoZone::datesPrinted), then those whose check digits and one date hold none
// (PhotoZone::oneDatePrinted), then the fewest zone-like candidates under them, then the
// fewest beyond them anywhere along (a zone under one column of a table of several stands past
// the last row of every column), then the most marks, then as located.
std::vector<size_t> ReadingOrder(const std::vector<ZoneCandidate>& candidates, const std::vector<ZoneLayout>& layouts);

}  // namespace frontend
