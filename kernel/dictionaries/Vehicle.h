// CVehicle: the vehicle-type dictionary "IDCDF/VehicleType.dat" of merge rule 40.
//
// The list is process-wide, loaded once (LoadVehicleType) and kept until Free; entries are CR LF
// lines with blanks dropped (DictionaryFile.h).
//
// GetMaxMatchVehicleType scores every entry by m x (a + b) / max(a x b, 1) in integers, m the
// MatchTString score of the text against the entry (100 per character found in order), a and b
// their lengths; the first entry of the highest score above 0 is chosen.  A text that no entry
// reaches the threshold with (or an empty list) is answered unchanged: the type as recognised is
// a better answer than an unrelated entry.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/DictionaryFile.h"

namespace libRURuzuKernal {

class CVehicle {
public:
    static std::vector<CWideChars> m_vecRightType;
    static bool bLoadVehicleTypeFile;

    // 1 when the list is loaded (now or before; while loaded no other path is read), 0 when the
    // file cannot be opened.
    int LoadVehicleType(CStdStr<wchar_t> path);
    CStdStr<wchar_t> GetMaxMatchVehicleType(CStdStr<wchar_t> text, int threshold);
    // The score of text against one entry.
    static int TypeScore(const CStdStr<wchar_t>& text, const CWideChars& entry);
    static void Free();
};

}  // namespace libRURuzuKernal
