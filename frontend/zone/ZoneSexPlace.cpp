// A zone's sex place (see ZoneSexPlace.h).
#include "frontend/zone/ZoneSexPlace.h"

#include <algorithm>
#include <string>

#include "frontend/zone/ZoneReadings.h"
#include "kernel/template/RecogResult.h"

namespace frontend {

std::optional<std::pair<size_t, size_t>> SexPlace(const std::vector<std::wstring>& lines) {
    const size_t n = lines.size(), length = n ? lines[0].size() : 0;
    if (!((n == 3 && length == 30) || (n == 2 && (length == 44 || length == 36)))) return std::nullopt;
    for (const std::wstring& line : lines)
        if (line.size() != length) return std::nullopt;
    return std::make_pair(size_t{1}, length == 30 ? size_t{7} : size_t{20});
}

bool PrintedAtSexPlace(wchar_t c) { return c == L'F' || c == L'M' || c == L'X' || c == L'<'; }

bool SettleSexPlace(std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count) {
    count = std::min(count, zone.size());
    std::vector<std::wstring> texts;
    for (size_t l = 0; l < count; ++l) texts.emplace_back(zone[l].strResult.c_str());
    const auto place = SexPlace(texts);
    if (!place) return false;
    const auto [line, position] = *place;
    const std::vector<_OCR_RESULT*> chars = ZoneLineReadings(zone[line]);
    if (chars.empty()) return false;
    _OCR_RESULT& r = *chars[position];
    const wchar_t read = texts[line][position];
    if (PrintedAtSexPlace(read) || r.wCandidate[0] != static_cast<uint16_t>(read)) return false;
    // The recogniser's second choice, offered within a fifth of the first's distance.  A glyph
    // read far from every letter (an embossed M's outline read A, I or R, nothing near) offers the
    // place's letters among others at random.
    const int k = 1;
    if (r.wCandidate[k] == 0 || !PrintedAtSexPlace(static_cast<wchar_t>(r.wCandidate[k])) ||
        !WithinAFifth(r.wDistance[0], r.wDistance[k]))
        return false;
    std::swap(r.wCandidate[0], r.wCandidate[k]);
    std::swap(r.wDistance[0], r.wDistance[k]);
    zone[line].strResult[position] = static_cast<wchar_t>(r.wCandidate[0]);
    return true;
}

}  // namespace frontend
