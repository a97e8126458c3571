// Connection of the field formatter to the date and name formatters: the post-processing's date
// (CDateProcess) and Chinese-name (CNameCH) formatters and the dictionaries' English-name
// formatter (CNameEN).
#include "kernel/template/FieldFormatters.h"

#include "kernel/dictionaries/NameEN.h"
#include "kernel/postprocess/DateProcess.h"
#include "kernel/postprocess/NameCH.h"

namespace libRURuzuKernal {
namespace fieldformat {

void FormatDate(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& source, const CStdStr<wchar_t>& outFormat,
                CStdStr<wchar_t>& out, RECOGTYPE type) {
    CDateProcess().ProcessDateInfo(inFormat, source, outFormat, out, type);
}

void FormatChineseName(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& source,
                       const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& out, RECOGTYPE type) {
    CNameCH().ProcessNameInfo(inFormat, source, outFormat, out, type);
}

void FormatEnglishName(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& source,
                       const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& out, RECOGTYPE type) {
    CNameEN().ProcessNameInfo(inFormat, source, outFormat, out, type);
}

}  // namespace fieldformat
}  // namespace libRURuzuKernal
