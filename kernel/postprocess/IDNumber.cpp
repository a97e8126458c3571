/*
 * Checks identity numbers read by character recognition and repairs likely misreadings, working on
 * the code at candidate 0. CheckIDNumber takes a field's units from the front and hands the
 * character list of each to ModifyIDNumber, which trims the length, lets ConfirmDateCorrect repair
 * the date and then tries the substitutions listed by Tries. VerifyIDNumber is the judge
 * throughout: a number is confirmed only when its check character agrees. No state is held between
 * calls, and repairs stay in the caller's lists even when nothing is confirmed.
 */
#include "kernel/postprocess/IDNumber.h"

#include <cstdint>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"

namespace libRURuzuKernal {

namespace {

struct Substitution {
    uint16_t from, to;
};
// The order matters because the first substitution that verifies wins: '1' is tried as '7' at each
// position before it is tried as '4' anywhere.
constexpr Substitution kModeOnePairs[] = {{'1', '7'}, {'1', '4'}, {'6', '0'}, {'8', '3'},
                                          {'6', '5'}, {'8', '9'}, {'3', '8'}, {'0', '6'}};

uint16_t& Code(_OCR_RESULT& r) { return r.wCandidate[0]; }
uint16_t Code(const _OCR_RESULT& r) { return r.wCandidate[0]; }

// The first of candidates [first, last) whose code lies in [low, high] becomes the code.
void PromoteCandidate(_OCR_RESULT& r, int first, int last, uint16_t low, uint16_t high, bool& found) {
    found = false;
    for (int k = first; k < last; ++k) {
        if (r.wCandidate[k] >= low && r.wCandidate[k] <= high) {
            r.wCandidate[0] = r.wCandidate[k];
            found = true;
            return;
        }
    }
}

// The search starts at candidate 0, so a code already in range stays. With no candidate in range
// the code is left as it was.
void PromoteCandidate(_OCR_RESULT& r, uint16_t low, uint16_t high) {
    bool found;
    PromoteCandidate(r, 0, 10, low, high, found);
}

// Single substitutions of one correction mode, in the order they are tried.
struct Try {
    int position;
    uint16_t to;
};
// Reads positions 0 to 17, so results must hold 18 characters. Within one pair the rightmost
// position comes first.
std::vector<Try> Tries(const std::vector<_OCR_RESULT>& results, int mode) {
    std::vector<Try> tries;
    auto add = [&](uint16_t from, uint16_t to, bool guardDate) {
        for (int i = 17; i >= 0; --i) {
            // ConfirmDateCorrect has already settled the century digits (6, 7) and the tens of
            // month and day (10, 12).
            if (guardDate && (i == 6 || i == 7 || i == 10 || i == 12)) continue;
            if (Code(results[static_cast<size_t>(i)]) == from) tries.push_back({i, to});
        }
    };
    if (mode == 1) {
        for (const Substitution& s : kModeOnePairs) add(s.from, s.to, true);
    } else if (mode == 2) {
        add('4', '1', false);
        add('6', '5', false);
    }
    return tries;
}

}  // namespace

bool CIDNumber::VerifyIDNumber(const std::vector<_OCR_RESULT>& results, int start, int end) const {
    if (start < 0 || end < 0 || end >= static_cast<int>(results.size()) || end - start != 17) return false;
    const wchar_t check = idnumber::CheckCharacter(
        [&](int i) { return static_cast<long>(Code(results[static_cast<size_t>(start + i)])) - '0'; });
    return check != 0 && Code(results[static_cast<size_t>(end)]) == static_cast<uint16_t>(check);
}

int CIDNumber::ConfirmDateCorrect(std::vector<_OCR_RESULT>& results) const {
    if (results.size() == 18) {
        std::wstring century;
        for (int i = 6; i < 10; ++i) century += static_cast<wchar_t>(Code(results[static_cast<size_t>(i)]));
        if (century.compare(0, 2, L"19") != 0 && century.compare(0, 2, L"20") != 0) {
            // The last two year digits choose the century: "7985" becomes 1985, while "0012"
            // becomes 2012 because 12 is below 15.
            const bool newer = CCommanfuncRURuzu::Wtoi(century.substr(2).c_str()) < 15;
            Code(results[6]) = newer ? '2' : '1';
            Code(results[7]) = newer ? '0' : '9';
        }
        PromoteCandidate(results[10], '0', '1');
        PromoteCandidate(results[12], '0', '3');
        for (int i = 0; i < 17; ++i) {
            _OCR_RESULT& r = results[static_cast<size_t>(i)];
            if (Code(r) != 'X') continue;
            bool found;
            // Candidate 0 is the 'X' itself, so the search covers candidates 1 to 4. Position 17
            // is outside the loop because 'X' is a valid check character there.
            PromoteCandidate(r, 1, 5, '1', '9', found);
            if (!found) Code(r) = '1';
        }
    } else if (results.size() == 15) {
        PromoteCandidate(results[8], '0', '1');
        PromoteCandidate(results[10], '0', '3');
    }
    return 1;
}

bool CIDNumber::ModifyIDNumber(std::vector<_OCR_RESULT>& results, int mode) const {
    const int count = static_cast<int>(results.size());
    if (count == 16 || count == 17) {
        // One or two characters too many for the old form: drop the less certain end.
        const int n = count - 15;
        long first = 0, last = 0;
        for (int i = 0; i < n; ++i) {
            first += results[static_cast<size_t>(i)].wDistance[0];
            last += results[static_cast<size_t>(count - 1 - i)].wDistance[0];
        }
        // With 17 characters n is 2, and the distance sum of positions 0 and 1 is compared with
        // that of 15 and 16. The end with the larger sum goes; on a tie the tail goes.
        if (last < first) {
            results.erase(results.begin(), results.begin() + n);
        } else {
            results.resize(15);
        }
    } else if (count >= 19) {
        // Looks for a window of 18 that verifies as read, before any correction. The tail is
        // erased first so that s still counts from the original start.
        for (int s = 0; s + 18 <= count; ++s) {
            if (VerifyIDNumber(results, s, s + 17)) {
                results.erase(results.begin() + s + 18, results.end());
                results.erase(results.begin(), results.begin() + s);
                return true;
            }
        }
        results.resize(18);
    }
    if (results.size() != 18 && results.size() != 15) return false;
    ConfirmDateCorrect(results);
    if (results.size() == 15) return false;
    if (VerifyIDNumber(results, 0, 17)) return true;

    // Trials run on a copy, so a failed search leaves results with only the trimming and date
    // repairs.
    std::vector<_OCR_RESULT> copy = results;
    for (const Try& t : Tries(results, mode)) {
        _OCR_RESULT& r = copy[static_cast<size_t>(t.position)];
        const uint16_t before = Code(r);
        Code(r) = t.to;
        if (VerifyIDNumber(copy, 0, 17)) {
            Code(results[static_cast<size_t>(t.position)]) = t.to;
            return true;
        }
        // Undoing the trial keeps every attempt one substitution away from the corrected number.
        Code(r) = before;
    }
    return false;
}

void CIDNumber::CheckIDNumber(COutPutResult& field) const {
    std::vector<CRecogUnit>& units = field.vecFieldUnit;
    if (units.empty()) return;
    auto modeOf = [](const CRecogUnit& unit) { return unit.recogInfo.locateInfo.nMinElementNum == 15 ? 1 : 2; };
    // A unit that fails is dropped and the next one moves to the front. The last remaining unit is
    // kept even when unconfirmed, so the field never ends up without units.
    while (!ModifyIDNumber(units.front().recogInfo.vecResult, modeOf(units.front()))) {
        if (units.size() == 1) return;
        units.erase(units.begin());
    }
    if (units.size() > 1) units.resize(1);
}

}  // namespace libRURuzuKernal
