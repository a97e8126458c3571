// Fields cut out of the lines of a machine-readable zone, checked as cut.
//
// A template cuts a zone's fields (document number, dates, codes, sex) out of its zone lines with
// derive units.  The zone lines come back as printed, whatever their check digits say; a cut
// field is handed out only when it is what the zone's layout (ICAO Doc 9303: three lines of 30,
// two of 36 or two of 44) puts at that place:
//   document number   its check digit agrees (a number of more than nine characters, continued
//                     in the optional data after a filler, with the check digit that follows the
//                     continuation: on a card of three lines the cut reaches over the filler; on
//                     a zone of two lines of 36 the field gets the whole number, its nine first
//                     characters and the continuation joined)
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
// of a layout's length, and the fields that cuts take from holding zone characters a few
// characters short of or beyond a layout's length (25 to 49), in the order of their output
// index.  A field that cuts take from holding zone characters far short or long (a worn glyph
// splits a line and the template reads one piece of it) is a line of the zone where it completes
// the others' layout (lines of one layout's length, with it as many as the layout has) and is
// read in the same region as they are.  Lines that fit no layout (three of 30, two of 36 or of 44), such as a line read one
// character short, whose every field after the gap would be cut one place early, give no field:
// every plain cut out of them comes back empty, while the lines stay as read (a line short or
// long with confidence 0, so that a credibility check refuses it as it refuses a line missing).  Lines all of a
// layout's length in no layout's number (a single line of 44) are left alone, and so are cuts out
// of other fields.
#pragma once

#include "kernel/template/RURuzuTemplate.h"

namespace libRURuzuKernal {

// Empties the fields that the template's plain derive units (not the Chinese-name or short
// identity-number kinds) cut out of a zone's lines and that fail their place's test.  Runs after
// the derive units have filled their target fields (their positions are those GetContent used).
void CheckZoneFieldCuts(CRURuzuTemplate& tpl);

}  // namespace libRURuzuKernal
