// The value formatters that an output field's format description hands its text to: the date
// formatter and the Chinese-name formatter of the post-processing, and the English-name formatter
// of the dictionaries.  Each writes out from the input format, the source text and the output
// format, for the field's recognition type.
//
// The date and Chinese-name formatters belong to the post-processing, the English-name formatter
// to the dictionaries (FieldFormatters.cpp is the one place that connects them).
#pragma once

#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

// The integer recognition type of an output field ("cellRecogType"): it selects the field's
// post-processor and its formatter.
typedef int RECOGTYPE;

namespace fieldformat {

// Date formatter (CDateProcess::ProcessDateInfo).
void FormatDate(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& source, const CStdStr<wchar_t>& outFormat,
                CStdStr<wchar_t>& out, RECOGTYPE type);
// Chinese-name formatter (CNameCH::ProcessNameInfo).
void FormatChineseName(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& source,
                       const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& out, RECOGTYPE type);
// English-name formatter (CNameEN::ProcessNameInfo).
void FormatEnglishName(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& source,
                       const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& out, RECOGTYPE type);

}  // namespace fieldformat
}  // namespace libRURuzuKernal
