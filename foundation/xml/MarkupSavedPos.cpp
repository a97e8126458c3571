// Named saved positions: SavePos keeps the child, current or parent position under a name in a
// numbered map of hash buckets; RestorePos brings the triple back.  Every parse releases the
// maps, and an edit that releases records drops the entries that named them.
#include <cwchar>

#include "foundation/xml/Markup.h"
#include "foundation/xml/MarkupInternal.h"

namespace libRURuzuKernal {

// Returns 0 when map nMap already exists, in which case nBuckets is ignored, and 1 when it had to
// be created. nMap must not be negative; SavePos and SetMapSize check this first.
int SavedPosMapArray::GetMap(SavedPosMap*& pMap, int nMap, int nBuckets) {
    if (nMap < static_cast<int>(m_maps.size())) {
        pMap = m_maps[static_cast<size_t>(nMap)].get();
        return 0;
    }
    // With zero buckets x_Hash would return the raw sum, an index past the end of the table.
    if (nBuckets < 1) nBuckets = 1;
    while (static_cast<int>(m_maps.size()) <= nMap) m_maps.push_back(std::make_unique<SavedPosMap>(nBuckets));
    pMap = m_maps.back().get();
    return 1;
}

SavedPosMapArray::SavedPosMap* SavedPosMapArray::FindMap(int nMap) const {
    return (nMap >= 0 && nMap < static_cast<int>(m_maps.size())) ? m_maps[static_cast<size_t>(nMap)].get() : nullptr;
}

void SavedPosMapArray::CopySavedPosMaps(const SavedPosMapArray& other) {
    m_maps.clear();
    for (const auto& map : other.m_maps) m_maps.push_back(std::make_unique<SavedPosMap>(*map));
}

// Sums the character codes, modulo nSize. With 7 buckets "ab" gives 97 + 98 = 195, hence bucket 6,
// and "ba" lands there too, so callers must still compare names.
int CMarkup::x_Hash(const wchar_t* p, int nSize) {
    unsigned int sum = 0;
    for (; p && *p; ++p) sum += static_cast<unsigned int>(*p);
    return nSize > 0 ? static_cast<int>(sum % static_cast<unsigned int>(nSize)) : static_cast<int>(sum);
}

int CMarkup::SavePos(MCD_CSTR szPosName, int nMap) {
    if (!szPosName.pcsz || nMap < 0) return 0;
    SavedPosMapArray::SavedPosMap* map = nullptr;
    m_pSavedPosMaps->GetMap(map, nMap);
    SavedPosMapArray::SavedPos entry;
    entry.strName = szPosName.pcsz;
    // The deepest position set wins: child, then current, then parent. A parent entry carries
    // neither kChild nor kCurrent, which is how RestorePos recognises it.
    if (m_iPosChild) {
        entry.iPos = m_iPosChild;
        entry.nSavedPosFlags = SavedPosMapArray::kChild;
    } else if (m_iPos) {
        entry.iPos = m_iPos;
        entry.nSavedPosFlags = SavedPosMapArray::kCurrent;
    } else {
        entry.iPos = m_iPosParent;
    }
    entry.nSavedPosFlags |= SavedPosMapArray::kUsed;
    auto& bucket = map->buckets[static_cast<size_t>(x_Hash(szPosName.pcsz, static_cast<int>(map->buckets.size())))];
    // Saving under a known name overwrites its entry, so a name occurs at most once per map.
    for (auto& existing : bucket) {
        if (existing.strName == entry.strName) {
            existing = entry;
            return 1;
        }
    }
    bucket.push_back(entry);
    return 1;
}

int CMarkup::RestorePos(MCD_CSTR szPosName, int nMap) {
    if (!szPosName.pcsz || nMap < 0) return 0;
    const SavedPosMapArray::SavedPosMap* map = m_pSavedPosMaps->FindMap(nMap);
    if (!map) return 0;
    const auto& bucket = map->buckets[static_cast<size_t>(x_Hash(szPosName.pcsz, static_cast<int>(map->buckets.size())))];
    for (const auto& entry : bucket) {
        if (entry.strName != szPosName.pcsz) continue;
        const int i = entry.iPos;
        // Position 0 skips the check because a parent of 0 is a legitimate saved place. A position
        // that is no longer valid returns 0 before x_SetPos is reached.
        if (i && !x_ValidPos(i)) return 0;
        if (entry.nSavedPosFlags & SavedPosMapArray::kChild) {
            // Only one index was saved; the parent and grandparent are read from the records as
            // they stand now.
            const int iParent = ELEM(i).iElemParent;
            x_SetPos(ELEM(iParent).iElemParent, iParent, i);
        } else if (entry.nSavedPosFlags & SavedPosMapArray::kCurrent) {
            x_SetPos(ELEM(i).iElemParent, i, 0);
        } else {
            x_SetPos(i, 0, 0);
        }
        return 1;
    }
    return 0;
}

// Takes effect only before the map exists, so call it ahead of the first SavePos that uses this
// map number or a higher one.
int CMarkup::SetMapSize(int nSize, int nMap) {
    if (nMap < 0) return 0;
    SavedPosMapArray::SavedPosMap* map = nullptr;
    return m_pSavedPosMaps->GetMap(map, nMap, nSize);
}

}  // namespace libRURuzuKernal
