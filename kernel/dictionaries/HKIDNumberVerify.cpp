// hk_id_number_verify: the window search over up to five candidates per character.
#include "kernel/dictionaries/HKIDNumberVerify.h"

namespace libRURuzuKernal {

namespace {

using Chars = std::vector<_OCR_RESULT>;
constexpr int kCandidates = 5;
// Stands in for 9 times the value of a first letter, so the one-letter and two-letter forms share
// the same divisibility test.
constexpr int kOneLetterPlace = 522;  // 9 x 58: the empty first letter of a one-letter number

bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(uint16_t c) { return c >= 'A' && c <= 'Z'; }
int Value(uint16_t c) { return IsDigit(c) ? c - '0' : c - 'A' + 10; }

// The first of candidates 0 to 4 that fits; -1 when none does.
template <class Fits>
int FirstCandidate(const _OCR_RESULT& r, Fits&& fits) {
    for (int k = 0; k < kCandidates; ++k)
        if (fits(r.wCandidate[k])) return k;
    return -1;
}

// The records of positions first to last with the chosen codes as first candidates and the
// parentheses around the check character (codes: one per position, 0 for the parentheses).
Chars Build(const Chars& chars, int first, const std::vector<uint16_t>& codes) {
    // Copies only the window, so a caller that assigns the result back loses the characters
    // outside it. At least three codes are needed, since the third from the end becomes "(".
    Chars out(chars.begin() + first, chars.begin() + first + static_cast<long>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i]) out[i].wCandidate[0] = codes[i];
    out[out.size() - 3].wCandidate[0] = '(';
    out.back().wCandidate[0] = ')';
    return out;
}

}  // namespace

bool hk_id_number_verify::process(COutPutResult& field) {
    if (field.vecFieldUnit.empty()) return false;
    return verifyEx(field.vecFieldUnit.front().recogInfo.vecResult);
}

bool hk_id_number_verify::verifyEx(Chars& chars) {
    const int n = static_cast<int>(chars.size());
    // w is the position taken for ")". Stopping at 9 leaves room for ten characters, and a shorter
    // or empty list never enters the loop.
    for (int w = n - 1; w >= 9; --w) {
        // Only the first candidate that fits is used for the check character and for each digit;
        // other combinations are not tried.
        const int check = FirstCandidate(chars[w - 1], [](uint16_t c) { return IsDigit(c) || c == 'A'; });
        if (check < 0) continue;
        const uint16_t checkCode = chars[w - 1].wCandidate[check];
        // codes[i] belongs to position w - 8 + i: six digits, "(", check, ")".
        std::vector<uint16_t> codes(9, 0);
        int sum = Value(checkCode);
        bool digits = true;
        for (int weight = 2; weight <= 7 && digits; ++weight) {
            // Weight 2 falls on w - 3, because w - 2 is the place of "(". Weight 7 falls on w - 8,
            // which is codes[0].
            const int at = w - 1 - weight;
            const int k = FirstCandidate(chars[at], IsDigit);
            if (k < 0) {
                digits = false;
                break;
            }
            codes[at - (w - 8)] = chars[at].wCandidate[k];
            sum += weight * Value(chars[at].wCandidate[k]);
        }
        if (!digits) continue;
        codes[7] = checkCode;
        // One letter.
        const _OCR_RESULT& near = chars[w - 9];
        // For A123456(3) the digits give 7 + 12 + 15 + 16 + 15 + 12 = 77, the check 3 and the
        // letter 80; with 522 the sum is 682 = 62 x 11, so A is accepted.
        const int a = FirstCandidate(near, [sum](uint16_t c) {
            return IsLetter(c) && (sum + kOneLetterPlace + 8 * Value(c)) % 11 == 0;
        });
        if (a >= 0) {
            codes.insert(codes.begin(), near.wCandidate[a]);
            // near refers into chars, so its code is taken before this assignment replaces the
            // list.
            chars = Build(chars, w - 9, codes);
            return true;
        }
        // Two letters.
        if (w < 10) continue;
        const _OCR_RESULT& far = chars[w - 10];
        for (int k = 0; k < kCandidates; ++k) {
            const uint16_t letter = far.wCandidate[k];
            if (!IsLetter(letter)) continue;
            // For each possible first letter, the neighbour's candidates are searched for one that
            // completes the sum. AB987654(3) gives 90 + 88 + 193 + 3 = 374 = 34 x 11.
            const int second = FirstCandidate(near, [sum, letter](uint16_t c) {
                return IsLetter(c) && (sum + 8 * Value(c) + 9 * Value(letter)) % 11 == 0;
            });
            if (second < 0) continue;
            codes.insert(codes.begin(), {letter, near.wCandidate[second]});
            chars = Build(chars, w - 10, codes);
            return true;
        }
    }
    return false;
}

bool hk_id_number_verify::verify(Chars& chars) {
    const int n = static_cast<int>(chars.size());
    for (int i = 0; i + 10 <= n; ++i) {
        Chars out;
        if (verifyLocal(chars, i, i + 9, out)) {
            chars = std::move(out);
            return true;
        }
    }
    return false;
}

bool hk_id_number_verify::verifyLocal(const Chars& chars, int first, int last, Chars& out) {
    if (first < 0 || last != first + 9 || last >= static_cast<int>(chars.size())) return false;
    for (int g = 0; g < kCandidates; ++g) {
        const uint16_t letter = chars[first].wCandidate[g];
        if (!IsLetter(letter)) continue;
        std::vector<uint16_t> codes{letter};
        // Counting A as 1 agrees with verifyEx modulo 11: the 522 and the 9 lower letter value
        // together make 522 + 72 = 594 = 54 x 11.
        int sum = 8 * (letter - 'A' + 1);
        for (int i = 1; i <= 6; ++i) {
            const int k = FirstCandidate(chars[first + i], IsDigit);
            // The digits do not depend on the letter, so a missing one ends the whole window and
            // not just this candidate.
            if (k < 0) return false;
            codes.push_back(chars[first + i].wCandidate[k]);
            sum += (8 - i) * Value(codes.back());
        }
        const int r = sum % 11;
        // For A123456 the sum is 8 + 77 = 85, the remainder 8 and the expected check character 11
        // - 8 = 3. A remainder of 1 would need 10, which is written A.
        const uint16_t expected = r == 0 ? '0' : (r == 1 ? 'A' : static_cast<uint16_t>('0' + 11 - r));
        // Only the first candidate of the check character is compared; a mismatch moves on to the
        // next letter candidate.
        if (chars[last - 1].wCandidate[0] != expected) continue;
        codes.insert(codes.end(), {0, 0, 0});
        out = Build(chars, first, codes);
        return true;
    }
    return false;
}

}  // namespace libRURuzuKernal
