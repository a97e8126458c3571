/*
 * Replaces a recognised vehicle type by its best-scoring dictionary entry once the score reaches
 * the caller's threshold, using a list held in static members that all objects share and that
 * LoadVehicleType must fill beforehand.
 */
#include "kernel/dictionaries/Vehicle.h"

#include <algorithm>

#include "foundation/text/SequenceMatch.h"

namespace libRURuzuKernal {

std::vector<CWideChars> CVehicle::m_vecRightType;
bool CVehicle::bLoadVehicleTypeFile = false;

int CVehicle::LoadVehicleType(CStdStr<wchar_t> path) {
    return dictionaryfile::LoadOnce(m_vecRightType, bLoadVehicleTypeFile, path, dictionaryfile::EntrySyntax::kDropBlanks);
}

void CVehicle::Free() {
    m_vecRightType.clear();
    bLoadVehicleTypeFile = false;
}

int CVehicle::TypeScore(const CStdStr<wchar_t>& text, const CWideChars& entry) {
    const CStdStr<wchar_t> other(std::wstring(entry.begin(), entry.end()));
    const long long m = CTextMatch::MatchTString(text, other);
    const long long a = static_cast<long long>(text.size()), b = static_cast<long long>(entry.size());
    // A match value of 200 between two texts of 4 characters gives 200 x 8 / 16 = 100. The lower
    // bound of 1 avoids a division by zero for an empty text or entry.
    return static_cast<int>(m * (a + b) / std::max(a * b, 1LL));
}

CStdStr<wchar_t> CVehicle::GetMaxMatchVehicleType(CStdStr<wchar_t> text, int threshold) {
    const CWideChars* chosen = nullptr;
    int best = 0;
    for (const CWideChars& entry : m_vecRightType) {
        const int score = TypeScore(text, entry);
        // Ties keep the earlier entry, and a score of 0 never selects one.
        if (score > best) best = score, chosen = &entry;
    }
    if (!chosen || best < threshold) return text;
    return CStdStr<wchar_t>(std::wstring(chosen->begin(), chosen->end()));
}

}  // namespace libRURuzuKernal
