/* Cardivex: check-digit verification of machine-readable-zone texts the caller already holds.
 * Needs no initialisation.
 *
 * MrzVerify: a whole zone (all lines joined, `length` characters) of the layout chosen by a card
 * main identifier (type, subType): -1 unknown layout or length not allowed (-2 when the text also
 * holds a character other than '<', letters and digits), 0 every check passed, 1 something
 * failed.  *failMask: bit 0 the composite digit failed (or was not made), bit i field i failed.
 * fields (room for ten ints) receives the layout's fields as (start, count) pairs.  The last
 * argument is not used.
 *
 * CheckMRZ: the second line of a passport zone (44 characters): -1 another length, 1..5 the first
 * failing check (document number, birth date, expiry date, personal number, composite), 0 all
 * pass.
 */
#ifndef CARDIVEX_MRZ_H
#define CARDIVEX_MRZ_H

#include <wchar.h>

#include "cardivex/export.h"

CARDIVEX_API int MrzVerify(int type, int subType, const wchar_t* text, int length, int* failMask, int* fields,
                           int unused);
CARDIVEX_API int CheckMRZ(const wchar_t* line);

#endif /* CARDIVEX_MRZ_H */
