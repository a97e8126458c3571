// Fields cut out of the lines of a machine-readable zone, checked as cut.
//
// A template cuts a zone's fields (document number, dates, codes, sex) out of its zone lines with
// derive units.  The zone lines come back as printed, whatever their check digits say; a cut
// field is handed out only when it is what the zone's layout (ICAO Doc 9303: three lines of 30,
// two of 36 or two of 44) puts at that place:
//   document number   its check digit agrees (a card's number of more than nine characters,
//                     continued in the optional data of line 1 after a filler, with the check
//                     digit that follows the continuation)
//   date of birth,    its check digit agrees and it is a date: two digits of the year, month
//   date of expiry    01-12 and a day the month has (29 for February); an unknown day, or month
//                     and day, printed as fillers
//   personal number   its check digit agrees (a filler there stands for 0; not on visas)
//   issuing state,    one to three capitals followed by fillers
//   nationality
//   sex               M, F, X or a filler
// A field that fails comes back empty (confidence 0): a national layout printed in the lines of
// an ICAO zone, whose fields stand elsewhere, gives no invented number, date or code.  Other cuts
// (names, document code, optional data) are left as they are.
//
// The zone is known from the fields: its lines are the fields that hold lines of zone characters
// of a layout's length, in the order of their output index, when there are as many as the layout
// has (three of 30, two of 36 or of 44).  A reading with lines of no layout (a line read too
// short or too long), or with more or fewer of them, is left alone, and so are cuts out of other
// fields.
#pragma once

#include "kernel/template/RURuzuTemplate.h"

namespace libRURuzuKernal {

// Empties the fields that the template's plain derive units (not the Chinese-name or short
// identity-number kinds) cut out of a zone's lines and that fail their place's test.  Runs after
// the derive units have filled their target fields (their positions are those GetContent used).
void CheckZoneFieldCuts(CRURuzuTemplate& tpl);

}  // namespace libRURuzuKernal
