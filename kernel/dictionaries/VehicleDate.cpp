// CVINProcessor::ProcessDate: a vehicle document's date rebuilt from the geometry of its digits.
//
// The digits are placed right to left into eight slots YYYYMMDD: each slot looks for a digit in a
// window one step wide left of the previous one, with a further step between day and month and
// between month and year for the separator; every start from the last digit down to the sixth
// gives one assignment, and those that place most digits are kept.  Each kept assignment is then
// made plausible slot by slot (years 19xx/20xx, months 01-12, days 01-31) from the characters'
// further candidates; the one needing fewest repairs replaces the field's characters when no
// slot is left open.
//
// Lengths: w and h the mean width and height of the digits (a "1" narrower than a quarter of its
// height counts twice its width), s the mean of the gaps between digits that lie between 0 and w,
// narrow = min(w / 2, s), step = max(w, h / 2), half = step / 2; integer arithmetic throughout.
#include <array>
#include <string>

#include "kernel/dictionaries/CharacterRecords.h"
#include "kernel/dictionaries/VINProcessor.h"

namespace libRURuzuKernal {

namespace {

using Chars = std::vector<_OCR_RESULT>;
constexpr int kSlots = 8;
constexpr int kSlotScore = 10;
constexpr int kNextCandidates = 4;  // candidates 1 to 4 after the first

struct Digit {
    size_t at;       // position in the field's characters
    uint16_t code;
    int64_t left, right, width;
};

struct Lengths {
    int64_t narrow, step, half;
};

// One placement of digits into the slots: digit numbers (into the digit list), -1 for an empty slot.
using Slots = std::array<int, kSlots>;

bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }

// More than half of the digit's width lies inside [low, high].
bool HalfInside(const Digit& d, int64_t low, int64_t high) {
    const int64_t overlap = std::min(d.right, high) - std::max(d.left, low);
    return overlap * 2 > d.width;
}

// The placement that starts with digit start in the last slot; false when it is dropped.
bool Place(const std::vector<Digit>& digits, int start, const Lengths& len, Slots& slots, int& score) {
    auto thin = [&len](const Digit& d) { return d.code == '1' && d.width < len.half; };
    slots.fill(-1);
    slots[kSlots - 1] = start;
    score = kSlotScore;
    const Digit& first = digits[start];
    int64_t right = first.left - len.narrow - (thin(first) ? len.narrow / 2 : 0);
    int next = start - 1;  // the next digit to the left not yet taken
    for (int s = kSlots - 2; s >= 0 && next >= 0; --s) {
        if (s == 5 || s == 3) right -= len.step + len.narrow;  // the separator before the day and the month
        const int64_t low = right - len.step;
        int taken = -1;
        if (HalfInside(digits[next], low, right)) {
            taken = next;
        } else {
            int j = next;
            while (j >= 0 && digits[j].left > right - len.half) --j;
            if (j < 0) return false;
            const Digit& d = digits[j];
            const bool dayDigit = d.code >= '0' && d.code <= '3';
            if (d.right >= right - len.step + len.half && HalfInside(d, low, right) && (s != 6 || dayDigit)) taken = j;
        }
        if (taken < 0) {
            right -= len.step + len.narrow;
            continue;
        }
        const Digit& d = digits[taken];
        slots[s] = taken;
        score += kSlotScore;
        next = taken - 1;
        right = std::max(d.left, d.right - len.step) - len.narrow - (thin(d) ? len.narrow / 2 : 0);
        if (taken == 0) return s <= 3;  // the field's first digit ends the placement: a year digit keeps it
    }
    return true;
}

// A placement made plausible: its eight characters, the number of changes and whether a slot
// stayed open.
struct Repaired {
    std::array<_OCR_RESULT, kSlots> chars{};
    std::array<bool, kSlots> filled{};
    int repairs = 0;
    bool open = false;

    uint16_t Value(int s) const { return filled[s] ? chars[s].wCandidate[0] : uint16_t('X'); }
    // An empty slot takes code, on the rectangle of the nearest slot that holds a digit.
    void Fill(int s, uint16_t code) {
        int from = -1;
        for (int d = 1; d < kSlots && from < 0; ++d) {
            if (s + d < kSlots && filled[s + d]) from = s + d;
            else if (s - d >= 0 && filled[s - d]) from = s - d;
        }
        _OCR_RESULT r{};
        if (from >= 0) r.rcChar = chars[from].rcChar;
        r.wCandidate[0] = code;
        chars[s] = r;
        filled[s] = true;
        ++repairs;
    }
    void Set(int s, uint16_t code) {
        if (chars[s].wCandidate[0] == code) return;
        chars[s].wCandidate[0] = code;
        ++repairs;
    }
    // The first of the further candidates within [low, high] becomes the first one.
    void PromoteWithin(int s, char low, char high) {
        for (int k = 1; k <= kNextCandidates; ++k) {
            const uint16_t c = chars[s].wCandidate[k];
            if (c >= low && c <= high) {
                PromoteCandidate(chars[s], k);
                ++repairs;
                return;
            }
        }
    }
};

Repaired Repair(const Chars& field, const std::vector<Digit>& digits, const Slots& slots) {
    Repaired out;
    for (int s = 0; s < kSlots; ++s) {
        if (slots[s] < 0) continue;
        out.chars[s] = field[digits[slots[s]].at];
        out.filled[s] = true;
    }
    auto v = [&out](int s) { return out.Value(s); };
    // Year: 19xx or 20xx, its third digit 0, 1, 8, 9 or 2, 3.
    if (!out.filled[0]) {
        out.Fill(0, v(1) == '9' ? '1' : '2');
    } else if (v(0) != '1' && v(0) != '2') {
        if (v(1) == '9') out.Set(0, '1');
        else if (v(1) == '0') out.Set(0, '2');
    }
    if (!out.filled[1]) {
        out.Fill(1, v(0) == '1' ? '9' : '0');
    } else if (v(1) != '0' && v(1) != '9') {
        if (v(0) == '1') out.Set(1, '9');
        else if (v(0) == '2') out.Set(1, '0');
    }
    if (!out.filled[2]) {
        const bool nineteen = v(0) == '1' && v(1) == '9';
        out.Fill(2, nineteen ? '9' : (IsDigit(v(3)) && v(3) > '6' ? '0' : '1'));
    } else if (std::wstring(L"012389").find(static_cast<wchar_t>(v(2))) == std::wstring::npos) {
        for (int k = 1; k <= kNextCandidates; ++k) {
            const uint16_t c = out.chars[2].wCandidate[k];
            if (c == '0' || c == '1' || c == '8' || c == '9') {
                PromoteCandidate(out.chars[2], k);
                ++out.repairs;
                break;
            }
        }
    }
    if (!out.filled[3]) out.open = true;
    // Month: 01 to 12.
    if (!out.filled[4]) {
        if (out.filled[5] && v(5) > '2') out.Fill(4, '0');
        else out.open = true;
    } else if (v(4) >= '2') {
        out.PromoteWithin(4, '0', '1');
    }
    if (!out.filled[5]) {
        out.open = true;
    } else if (v(4) == '1' && v(5) >= '3') {
        out.PromoteWithin(5, '0', '2');
    } else if (v(4) == '0' && v(5) == '0') {
        out.PromoteWithin(5, '1', '9');
    }
    // Day: 01 to 31.
    if (!out.filled[6]) {
        out.open = true;
    } else if (v(6) >= '4') {
        out.PromoteWithin(6, '0', '3');
    }
    if (!out.filled[7]) {
        out.open = true;
    } else if (v(6) == '3' && v(7) >= '2') {
        out.PromoteWithin(7, '0', '1');
    }
    return out;
}

}  // namespace

int CVINProcessor::ProcessDate(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index) {
    if (IsFixedVehicleTemplate(tpl)) return 1;
    if (index < 0 || static_cast<size_t>(index) >= fields.size() || fields[index].vecFieldUnit.empty()) return 0;
    Chars& chars = fields[index].vecFieldUnit.front().recogInfo.vecResult;
    if (chars.size() < 6) return 0;

    std::vector<Digit> digits;
    int64_t widthSum = 0, heightSum = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const uint16_t code = chars[i].wCandidate[0];
        if (!IsDigit(code)) continue;
        const tagRECT r = ClampedRect(chars[i].rcChar);
        const int64_t w = r.right - r.left, h = r.bottom - r.top;
        digits.push_back({i, code, r.left, r.right, w});
        widthSum += (code == '1' && w * 4 < h) ? 2 * w : w;
        heightSum += h;
    }
    const int64_t count = static_cast<int64_t>(digits.size());
    if (count <= 5) return 0;
    const int64_t w = widthSum / count, h = heightSum / count;
    if (w == 1 || h == 1) return 1;
    int64_t gapSum = 0, gapCount = 0;
    for (size_t i = 1; i < digits.size(); ++i) {
        const int64_t gap = digits[i].left - digits[i - 1].right;
        if (gap > 0 && gap < w) gapSum += gap, ++gapCount;
    }
    const int64_t s = gapCount ? gapSum / gapCount : 0;
    Lengths len;
    len.narrow = std::min(w / 2, s);
    len.step = std::max(w, h / 2);
    len.half = len.step / 2;

    std::vector<Slots> kept;
    int best = 0;
    for (int start = static_cast<int>(count) - 1; start >= 5; --start) {
        Slots slots;
        int score = 0;
        if (!Place(digits, start, len, slots, score)) continue;
        if (score > best) kept.clear(), best = score;
        if (score == best) kept.push_back(slots);
    }
    const Repaired* winner = nullptr;
    std::vector<Repaired> repaired;
    repaired.reserve(kept.size());
    for (const Slots& slots : kept) repaired.push_back(Repair(chars, digits, slots));
    for (const Repaired& r : repaired)
        if (r.repairs < kSlots && (!winner || r.repairs < winner->repairs)) winner = &r;
    if (winner && !winner->open) chars.assign(winner->chars.begin(), winner->chars.end());
    return 1;
}

}  // namespace libRURuzuKernal
