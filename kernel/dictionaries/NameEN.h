// CNameEN: the display form of a Latin-script name written "SURNAME, Given Names": the surname
// in capitals, ", ", then each blank-separated given name with a capital first letter and the
// rest in small letters.  Type 45 keeps the letter case as recognised.  A text without ", "
// (comma and blank) is no such name: an empty out takes it unchanged, a filled out is kept.
//
// Letter case follows the Unicode case mapping of the library's own UTF-8 character locale, made
// once and used only for these conversions (the process locale is neither read nor changed);
// where the system has no such locale only A-Z and a-z change case.
#pragma once

#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

class CNameEN {
public:
    // Neither format is read; always 1.
    int ProcessNameInfo(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& outFormat,
                        CStdStr<wchar_t>& out, int type);

    static wchar_t ToUpper(wchar_t c);
    static wchar_t ToLower(wchar_t c);
};

}  // namespace libRURuzuKernal
