// Check-digit verification of machine-readable-zone texts that the caller already holds; needs
// no initialisation, no image and no front-end state, so the front end's methods of the same
// names and the exported C functions both answer through these.
//
//   MrzVerify   a whole zone (all lines joined) of the layout chosen by a card main identifier,
//               field by field and with the composite digit: -1 unknown layout or length not
//               allowed (-2 when the text also holds a character other than '<', letters and
//               digits), 0 every check passed, 1 something failed; failMask bit 0 the composite
//               failed or was not made, bit i field i failed; fields receives the layout's field
//               list as (start, count) pairs (ten ints of room)
//   CheckMRZ    the second line of a passport zone (44 characters): -1 another length, 1..5 the
//               first failing check (document number, birth date, expiry date, personal number,
//               composite), 0 all pass.  A character without a check value fails its check.
#pragma once

#include "foundation/Export.h"

namespace frontend {

int MrzVerify(int type, int subType, const wchar_t* text, int length, int& failMask, int* fields);
int CheckMRZ(const wchar_t* line);

}  // namespace frontend

// The exported functions, declared once in the public header.
#include "cardivex/mrz.h"
