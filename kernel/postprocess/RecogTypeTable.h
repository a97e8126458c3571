// What each recognition type (cellRecogType, 0 to 44) makes the post-processing dispatch do: the
// processor role it hands the field to (with the dictionary files of that call, relative to the
// data directory), or the part it plays in the machine-readable-zone steps, or the
// passport-authority cut.  Types with neither leave the field unchanged.
#pragma once

#include "kernel/postprocess/PostProcessLinks.h"

namespace libRURuzuKernal {

// The driver's own action for a type.
enum class ZoneMark : int {
    kNone = 0,
    kZoneLine1,          // 8: zone line 1, visa flag off
    kZoneLine2,          // 9: zone line 2
    kZoneLine1Visa,      // 10: zone line 1, visa flag on
    kVisaLine1,          // 25: visa-zone line 1, visa flag off
    kVisaLine2,          // 26: visa-zone line 2
    kLayoutLine1,        // 42: zone line 1 and layout line 1, visa flag off
    kLayoutLine2,        // 43: zone line 2 and layout line 2
    kPassportAuthority,  // 24: the passport-authority cut
};

struct RecogTypeRow {
    FieldRole role;
    const wchar_t* dictionary;        // relative to the data directory; null when none
    const wchar_t* secondDictionary;  // null when none
    ZoneMark mark;
};

constexpr int kRecogTypeCount = 45;

// The row of type, or null for a type outside 0 to 44.
const RecogTypeRow* RecogTypeRowOf(int type);

}  // namespace libRURuzuKernal
