// The order the zone road reads its candidates in: those at an end of their column of zone-like
// print first (a zone heads or ends such a column, never stands between its rows), then the
// zone-like (a mark at every character's place), then those with the fewest zone-like others
// under them in their own reading direction (a zone at the foot of its page before the lines of a
// table above it), then the most marks; the page turned by any angle or half round orders them
// alike, candidates that fit no layout are not read but count as print over or under another, and
// print with blanks counts over or under none.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "frontend/zone/ZoneCandidateOrder.h"

namespace zonecandidateorder {
namespace {

using frontend::ZoneCandidate;

constexpr double kPi = 3.14159265358979323846;

// A candidate of two lines whose box on a level page spans (left, top) to (left + length, top +
// depth), the page then turned by `degrees` about the origin; `upsideDown` names its corners from
// the far side as the locator does for a zone whose top it found at the page's bottom.
ZoneCandidate Candidate(double left, double top, double length, double depth, int marks, double degrees,
                        bool upsideDown = false, int characters = 44) {
    ZoneCandidate zone;
    zone.lines = 2;
    zone.characters = characters;
    zone.layouts = frontend::LayoutsFitting(zone.lines, zone.characters);
    zone.marks = marks;
    zone.pitch = length / characters;
    zone.height = depth / 3;
    const double xs[4] = {left, left + length, left, left + length}, ys[4] = {top, top, top + depth, top + depth};
    const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
    for (int i = 0; i < 4; ++i) {
        const int from = upsideDown ? 3 - i : i;
        zone.corners[i][0] = xs[from] * c - ys[from] * s;
        zone.corners[i][1] = xs[from] * s + ys[from] * c;
    }
    return zone;
}

// A page of three pairs over a zone, a pair in a column beside them with a candidate of lines of
// 20 characters under it (no layout's), a pair across the others (of another direction), and a
// pair of print with blanks between its words (marks at 80 % of its places) under the zone: read
// as the locator orders them (the most marks first), the zone would come after every pair of its
// column.  The page turned by `degrees`.
std::vector<ZoneCandidate> Page(double degrees) {
    std::vector<ZoneCandidate> page;
    for (int i = 0; i < 3; ++i) page.push_back(Candidate(100, 100 + 225.0 * i, 1100, 100, 90 - i, degrees));
    page.push_back(Candidate(1400, 100, 1100, 100, 89, degrees));              // beside the first
    page.push_back(Candidate(100, 100 + 225.0 * 3, 1100, 100, 86, degrees));   // the zone
    page.push_back(Candidate(1400, 1500, 500, 100, 40, degrees, false, 20));   // fits no layout
    page.push_back(Candidate(2000, 2000, 1100, 100, 95, degrees + 90));        // across the rest
    page.push_back(Candidate(100, 1100, 1100, 100, 70, degrees));              // print with blanks
    return page;
}

TEST(ZoneCandidateOrder, TheLastPrintOfItsColumnIsReadFirstAtAnyTurn) {
    const std::vector<frontend::ZoneLayout> layouts = {frontend::kTwoLinesOf44};
    for (const double degrees : {0.0, 17.0, 90.0, 180.0, -123.0}) {
        const std::vector<ZoneCandidate> page = Page(degrees);
        // Under each pair of the zone's column: the pairs after it and the zone; under the pair
        // beside: the candidate of no layout; under the zone, nothing zone-like of its direction
        // (the print with blanks is not), past it only that candidate, which every pair has past
        // it too.  Next to each pair of the column (a row's period of 2.25 depths): the rows
        // before and after it, the zone next to the last pair; the print with blanks stands
        // farther from the zone, the candidate of no layout far under the pair beside.
        const std::vector<std::array<int, 4>> after = {{3, 4, 0, 1}, {2, 3, 1, 1}, {1, 2, 1, 1}, {1, 4, 0, 0},
                                                       {0, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}};
        for (size_t i = 0; i < page.size(); ++i) {
            EXPECT_EQ(frontend::ZoneLike(page[i]), i != 7) << degrees << " " << i;
            const frontend::CandidatesAfter a = frontend::CandidatesUnder(page, i);
            EXPECT_EQ((std::array<int, 4>{a.under, a.beyond, a.nextOver, a.nextUnder}), after[i]) << degrees << " " << i;
        }
        // The ends of the columns first; of those the zone-like first, then the fewest under, then
        // the fewest past, then the most marks: the pair across (95 marks) and the zone, the pair
        // beside, the column's first pair, then the print with blanks; then the column's pairs
        // between its ends upwards, and the candidate of no layout not read.
        EXPECT_EQ(frontend::ReadingOrder(page, layouts), (std::vector<size_t>{6, 4, 3, 0, 7, 2, 1})) << degrees;
    }
}

// A zone at the head of a column of six zone-like pairs printed under it (a visa's zone over a
// table of such pairs), as zone-like as the pairs and with as many marks or fewer, none of them
// told apart by their dates (printed too small for the fillers to be told): the zone stands
// above every pair, and by the fewest under it would be read last, after the pairs had spent the
// road's bound.  A pair far up the page over the zone (ten periods up: a heading in OCR-B) is no
// row next to it and leaves it at the column's head.  The column's two ends and the heading, with
// no row next to them on one side, are read first, by the fewest under them: the foot's pair, the
// zone, the heading; then the rows between from the foot up.  Taken upside down (every
// candidate's top guessed at its foot), the pairs stand over the zone in their reading direction,
// and the zone is read before the foot's pair.
TEST(ZoneCandidateOrder, AZoneAtTheHeadOfItsColumnIsReadBeforeTheRowsBetween) {
    const std::vector<frontend::ZoneLayout> layouts = {frontend::kTwoLinesOf44};
    for (const double degrees : {0.0, 17.0, 180.0})
        for (const bool upsideDown : {false, true}) {
            std::vector<ZoneCandidate> page{Candidate(100, 2350, 1100, 100, 86, degrees, upsideDown)};
            for (int i = 1; i <= 6; ++i) page.push_back(Candidate(100, 2350 + 225.0 * i, 1100, 100, 88, degrees, upsideDown));
            page.push_back(Candidate(100, 100, 1100, 100, 87, degrees, upsideDown));
            const std::vector<size_t> order = upsideDown ? std::vector<size_t>{7, 0, 6, 1, 2, 3, 4, 5}
                                                         : std::vector<size_t>{6, 0, 7, 5, 4, 3, 2, 1};
            EXPECT_EQ(frontend::ReadingOrder(page, layouts), order)
                << degrees << (upsideDown ? " upside down" : "");
        }
}

// The locator's guess of a zone's top sets its reading direction: the pairs above a zone whose
// top it took for its bottom stand under it in that direction, and it is read after them.
TEST(ZoneCandidateOrder, AZoneTakenUpsideDownHasThePrintAboveItUnderIt) {
    std::vector<ZoneCandidate> page = Page(0);
    page[4] = Candidate(100, 100 + 225.0 * 3, 1100, 90, 86, 0, true);
    EXPECT_EQ(frontend::CandidatesUnder(page, 4).under, 3);
    // A candidate that spans nothing (its corners on one point) has nothing under it.
    page[0] = Candidate(100, 100, 0, 0, 90, 0);
    EXPECT_EQ(frontend::CandidatesUnder(page, 0).beyond, 0);
    EXPECT_EQ(frontend::CandidatesUnder(page, page.size()).beyond, 0);
}

}  // namespace
}  // namespace zonecandidateorder
