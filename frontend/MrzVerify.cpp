// Zone verification by layout key; see MrzVerify.h.
#include "frontend/MrzVerify.h"

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/dictionaries/MRZCheck.h"
#include "kernel/dictionaries/MRZCheckDigit.h"

namespace frontend {

namespace {

using Entry = std::pair<int, int>;  // (start, count); start -1: not checked

// An entry's index in fields is also its bit number in failMask and its place in the caller's
// output array, so reordering entries changes what callers read. A row may hold at most five
// fields, because callers provide ten ints.
struct Layout {
    int type;
    int sub;
    std::vector<Entry> fields;     // entry 0 is handed back but never checked
    std::vector<Entry> composite;  // joined in order; empty: no composite check
};

// Positions count from 0 over all lines joined. In the {13, 0} row the composite joins 10 + 7 + 7
// + 16 = 40 characters, skipping positions 54 to 56 and 64. Its last piece runs to position 87,
// one further than field 4, which ends at 86.
const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        {13, 0, {{44, 44}, {44, 10}, {57, 7}, {65, 7}, {72, 15}}, {{44, 10}, {57, 7}, {65, 7}, {72, 16}}},
        {12, -3, {{0, 0}, {44, 10}, {57, 7}, {65, 7}}, {}},
        {12, -2, {{0, 0}, {36, 10}, {49, 7}, {57, 7}}, {}},
        {2009, 0, {{0, 60}, {5, 10}, {30, 7}, {38, 7}, {48, 11}}, {{5, 32}, {38, 7}, {48, 12}}},
        {15, 1, {{30, 60}, {45, 12}, {30, 7}, {38, 7}, {-1, -1}}, {{0, 30}}},
        {15, 2, {{0, 60}, {2, 10}, {23, 7}, {15, 7}, {49, 9}}, {{2, 20}, {23, 7}, {49, 11}}},
        {22, 0, {{2, 28}, {2, 10}, {21, 7}, {13, 7}, {-1, -1}}, {}},
        {26, 0, {{-1, -1}, {2, 10}, {23, 7}, {15, 7}, {-1, -1}}, {}},
    };
    return layouts;
}

// Folds types that share a layout onto one table key; a key with no row makes MrzVerify refuse the
// zone. For type 12 the length picks the row: 72 characters give {12, -2}, whose field 1 starts at
// 36, and 88 give {12, -3}, where it starts at 44.
std::pair<int, int> LayoutKey(int type, int subType, int length) {
    switch (type) {
        case 9: case 10: case 11: case 13: case 17: case 23: case 36: return {13, 0};
        case 12: return {12, length == 88 ? -3 : length == 72 ? -2 : subType};
        case 22: case 29: return {22, 0};
        case 26: return {26, 0};
        case 2006: case 2028: return {12, -1};
        default: return {type, subType};
    }
}

bool LengthAllowed(int keyType, int length) {
    switch (keyType) {
        case 13: return length == 88;
        case 12: return length == 72 || length == 88;
        case 15: case 22: return length == 30 || length == 90;
        case 26: case 2009: return length == 90;
        default: return false;
    }
}

// Lower-case letters are accepted here but not by IsZoneCharacter, so they never cause the answer
// -2, yet they fail a field that contains them.
bool IsAsciiAlnumOrFiller(wchar_t c) {
    return c == L'<' || (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsZoneCharacter(wchar_t c) { return c == L'<' || (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z'); }

// A field that does not lie wholly inside the text, or holds any character other than '<', A-Z
// and 0-9 at a checked position, fails.
bool FieldPasses(const std::wstring& field, size_t wanted) {
    // Cut returns a shorter or empty string where the zone ends early, and this comparison turns
    // that into a failure.
    if (field.size() != wanted) return false;
    // Filtering comes before the narrowing below, so the conversion only meets ASCII characters.
    for (wchar_t c : field) {
        if (!IsZoneCharacter(c)) return false;
    }
    return libRURuzuKernal::CMRZCheck().CheckSingleField(CCommanfuncRURuzu::ws2s(field));
}

// The zone is taken character by character (each wide element one position).
std::wstring Cut(const std::wstring& zone, const Entry& e) {
    // substr throws when the start lies past the end, hence the guard. With 30 characters, the
    // entry {45, 12} gives an empty string.
    if (e.first < 0 || static_cast<size_t>(e.first) >= zone.size()) return std::wstring();
    return zone.substr(e.first, e.second);
}

}  // namespace

int MrzVerify(int type, int subType, const wchar_t* text, int length, int& failMask, int* fields) {
    int answer = -1;
    // The text must really hold the characters its length claims.
    const size_t real = text && length > 0 ? wcsnlen(text, static_cast<size_t>(length)) : 0;
    // wcsnlen stops at an early terminator, so a text shorter than its claimed length is refused
    // and nothing behind the terminator is read.
    const bool textComplete = text && length >= 0 && real == static_cast<size_t>(length);
    const std::wstring wide = text ? std::wstring(text, real) : std::wstring();
    for (wchar_t c : wide) {
        // This -2 survives only if the zone is refused below; once a layout applies, the answer
        // restarts at 0 and a bad character counts only inside a checked field.
        if (!IsAsciiAlnumOrFiller(c)) answer = -2;
    }

    const std::pair<int, int> key = LayoutKey(type, subType, length);
    const Layout* layout = nullptr;
    for (const Layout& l : Layouts()) {
        // The pointer stays valid because the table is static.
        if (l.type == key.first && l.sub == key.second) layout = &l;
    }
    if (!textComplete || !LengthAllowed(key.first, length) || !layout) {
        failMask = 1;
        if (fields) {
            for (int i = 0; i < 10; ++i) fields[i] = 0;
        }
        return answer;
    }

    // Bit 0 starts set and is cleared only by a passing composite. A layout without one can
    // therefore answer 0 with failMask 1, so the mask alone doesn't tell failure.
    failMask = 1;
    answer = 0;
    for (size_t i = 1; i < layout->fields.size(); ++i) {
        const Entry& e = layout->fields[i];
        // An unchecked entry sets no bit and leaves the answer alone.
        if (e.first == -1) continue;
        if (FieldPasses(Cut(wide, e), e.second)) {
            failMask &= ~(1 << i);
        } else {
            failMask |= 1 << i;
            answer = 1;
        }
    }
    if (!layout->composite.empty() && key.first != 12) {
        std::wstring joined;
        size_t wanted = 0;
        for (const Entry& e : layout->composite) {
            joined += Cut(wide, e);
            // The full length is summed separately because a missing piece would only shorten the
            // joined text. Pieces of 20, 7 and 11 must give 38.
            wanted += e.second;
        }
        if (FieldPasses(joined, wanted)) {
            failMask &= ~1;
        } else {
            answer = 1;
        }
    }
    if (fields) {
        for (size_t i = 0; i < layout->fields.size(); ++i) {
            // Rows with four entries write eight ints and leave the last two as the caller had
            // them.
            fields[2 * i] = layout->fields[i].first;
            fields[2 * i + 1] = layout->fields[i].second;
        }
    }
    return answer;
}

int CheckMRZ(const wchar_t* line) {
    // No length is passed here, so the line must be null-terminated.
    if (!line || std::wcslen(line) != 44) return -1;
    return libRURuzuKernal::mrz::ScanLine(line, libRURuzuKernal::mrz::PassportLine2Checks(), 0, true).result;
}

}  // namespace frontend

CARDIVEX_API int MrzVerify(int type, int subType, const wchar_t* text, int length, int* failMask, int* fields,
                           int) {
    // Exceptions, such as a failed string allocation, end here as -1, and failMask is then left
    // unwritten.
    try {
        int mask = 1;
        const int answer = frontend::MrzVerify(type, subType, text, length, mask, fields);
        if (failMask) *failMask = mask;
        return answer;
    } catch (...) {
        return -1;
    }
}

CARDIVEX_API int CheckMRZ(const wchar_t* line) {
    try {
        // The qualifier matters: unqualified, this would call itself.
        return frontend::CheckMRZ(line);
    } catch (...) {
        return -1;
    }
}
