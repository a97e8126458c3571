// Letters of a zone's names read as near ties (see ZoneNameTies.h).
#include "frontend/zone/ZoneNameTies.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "frontend/zone/ZoneFootBars.h"
#include "frontend/zone/ZoneRoad.h"
#include "kernel/flow/Recog.h"

namespace frontend {

namespace {

using libRURuzuKernal::CRecogInfo;

bool IsZoneLetter(uint16_t c) { return c >= 'A' && c <= 'Z'; }

// The kernel that read character i of an item (the item's only one when none was recorded); -1
// when there is none or it reads the one-bit image, which the darkened grey does not reach.
int GreyKernel(const CRecogInfo& item, size_t i) {
    int k = i < item.vecKernalIndex.size() ? item.vecKernalIndex[i].nKernal : -1;
    if (k < 0 && item.vecKernal.size() == 1) k = 0;
    if (k < 0 || static_cast<size_t>(k) >= item.vecKernal.size()) return -1;
    return item.vecKernal[static_cast<size_t>(k)].nRecogImgeType == 1 ? -1 : k;
}

// The ties of one unit's item, its characters standing from `at` on in the line's text, settled
// (SettleNameTies); the positions changed are added to changed.  The darkened copy of the item's
// grey is made at its first tie.
void SettleUnitTies(CRecogInfo& item, size_t at, size_t first, int64_t pitch, CStdStr<wchar_t>& text,
                    std::vector<size_t>& changed) {
    if (item.locateInfo.vecRect.size() != item.vecResult.size() || item.imgWork2.IsEmpty()) return;
    std::optional<CRecogInfo> darkened;
    libRURuzuKernal::CRecog recog;
    for (size_t j = 0; j < item.vecResult.size(); ++j) {
        _OCR_RESULT& r = item.vecResult[j];
        const size_t p = at + j;
        if (p < first || !NamesTie(r) || text[p] != static_cast<wchar_t>(r.wCandidate[0])) continue;
        // A glyph boxed narrower than half the pitch (an I) is stretched by the recogniser to the
        // width of the letters it ties with (a Z, a T): darker strokes only make that stretch
        // look more like them.
        const tagRECT& box = item.locateInfo.vecRect[j];
        int kernel = GreyKernel(item, j);
        if (kernel < 0 || 2 * (box.right - box.left) < pitch) continue;
        if (!darkened) {
            darkened.emplace(item);
            DarkenFaintStrokes(darkened->imgWork2);
        }
        int index = static_cast<int>(j);
        _OCR_RESULT again{};
        if (recog.RecogChar(*darkened, index, kernel, again) != 0 || !SecondLookSettles(r, again)) continue;
        std::swap(r.wCandidate[0], r.wCandidate[1]);
        std::swap(r.wDistance[0], r.wDistance[1]);
        text[p] = static_cast<wchar_t>(r.wCandidate[0]);
        changed.push_back(p);
    }
}

}  // namespace

bool SecondLookSettles(const _OCR_RESULT& tie, const _OCR_RESULT& again) {
    if (again.wCandidate[0] != tie.wCandidate[1]) return false;
    for (int k = 1; k < 10 && again.wCandidate[k] != 0; ++k)
        if (again.wCandidate[k] == tie.wCandidate[0])
            return 10 * static_cast<int>(again.wDistance[k]) >= 11 * static_cast<int>(again.wDistance[0]);
    return true;
}

bool NamesTie(const _OCR_RESULT& r) {
    return IsZoneLetter(r.wCandidate[0]) && IsZoneLetter(r.wCandidate[1]) &&
           5 * static_cast<int>(r.wDistance[1]) <= 6 * static_cast<int>(r.wDistance[0]);
}

std::vector<size_t> SettleNameTies(libRURuzuKernal::COutPutResult& names, size_t first) {
    std::vector<size_t> changed;
    std::vector<_OCR_RESULT*> chars;
    for (libRURuzuKernal::CRecogUnit& unit : names.vecFieldUnit)
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) chars.push_back(&r);
    if (chars.size() != names.strResult.size()) return changed;
    const int64_t pitch = ZoneCharPitch(chars, first);
    size_t at = 0;
    for (libRURuzuKernal::CRecogUnit& unit : names.vecFieldUnit) {
        SettleUnitTies(unit.recogInfo, at, first, pitch, names.strResult, changed);
        at += unit.recogInfo.vecResult.size();
    }
    return changed;
}

}  // namespace frontend
