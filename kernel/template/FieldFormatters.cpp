// Connection of the field formatter to the date and name formatters.  The post-processing
// (CDateProcess, CNameCH) and dictionary (CNameEN) formatters are not part of the library yet, so
// each call leaves the output as it is; when they arrive, each body becomes one forwarding call.
#include "kernel/template/FieldFormatters.h"

namespace libRURuzuKernal {
namespace fieldformat {

void FormatDate(const CStdStr<wchar_t>&, const CStdStr<wchar_t>&, const CStdStr<wchar_t>&, CStdStr<wchar_t>&,
                RECOGTYPE) {}

void FormatChineseName(const CStdStr<wchar_t>&, const CStdStr<wchar_t>&, const CStdStr<wchar_t>&, CStdStr<wchar_t>&,
                       RECOGTYPE) {}

void FormatEnglishName(const CStdStr<wchar_t>&, const CStdStr<wchar_t>&, const CStdStr<wchar_t>&, CStdStr<wchar_t>&,
                       RECOGTYPE) {}

}  // namespace fieldformat
}  // namespace libRURuzuKernal
