// The second readings of a zone candidate in one layout, each called for by a measure of the
// reading before it (the Settle stage of ZoneRoad.h):
//
//   most check digits failing, or lines of no layout  -> the cut read once more turned half round
//   some check digits failing, or characters unsure   -> the cut read once more with the levelling
//                                                        its Normalise did not take
//
// A candidate and layout is read at most three times: the first reading, the half turn, the other
// levelling.  A second reading is kept only where it scores better (BetterZoneScore) and settles
// what called for it; nothing is tried and compared beyond that, and nothing is kept between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "frontend/zone/ZoneRoad.h"
#include "kernel/template/RURuzuTemplate.h"

namespace frontend {

// The characters of a reading's first `lines` output fields read farther from their glyph than
// kZoneRoad.unsureCharDistance: a character the recogniser did not recognise (a C under a shade's
// edge read W, a filler under a blind's shadow read 2).
int UnsureCharacters(const libRURuzuKernal::CRURuzuTemplate& reading, size_t lines);

// Whether a reading calls for a second one with the other levelling: its lines are of the layout
// and some of its check digits fail (fewer than half: more say the zone stood upside down), or
// some of its characters are unsure (ZoneScore::unsure).
bool CallsForOtherLevelling(const ZoneScore& score);

// The levelling a second reading takes where a first one's Normalise steps are `steps`: the
// shade's, which divides each pixel by its paper and keeps every stroke's share of it, where the
// first took the glare's (levelled by the local contrast) or none; the glare's where the first
// took the shade's.
ZoneLevelling OtherLevelling(const std::vector<std::string>& steps);

// Whether the second reading of a candidate is kept over the first: it scores better and settles
// what called for it: more check digits agree, or fewer characters are unsure.
bool KeepsSecondReading(const ZoneScore& second, const ZoneScore& first);

// How a candidate's rectified cut is read once (Normalise, Read and the names' Settle): the cut
// as given (turned half round or not) with its levelling.
using CutReader = std::function<ZoneReading(ZoneCut&& cut, ZoneLevelling levelling)>;

// The readings of a rectified cut by measure: read once as measured; where that reading says the
// zone stood upside down (ReadsUpsideDown), read again half turned, the better kept; where the
// reading kept calls for the other levelling, read again with it, the same way round, kept where
// KeepsSecondReading.  At most three readings through `read`.
ZoneReading ReadCutByMeasure(const ZoneCut& rectified, const CutReader& read);

}  // namespace frontend
