// The half-turn vote of the orientation judges; see OrientationVote.h.
#include "kernel/preprocess/OrientationVote.h"

#include <algorithm>
#include <cstring>

namespace libRURuzuKernal {
namespace orientation {

namespace {

// Punctuation and other signs never count as evidence for a direction.
bool Votes(uint16_t code) { return IsEngDigChar(code) || IsChineseChar(code); }

// A null list means the caller does not want the readings.
void Keep(std::vector<tagRECT>* list, const _OCR_RESULT& reading) {
    if (list) list->push_back(reading.rcChar);
}

}  // namespace

// Characters that still resemble a character after a half turn, such as 6 and 9, and so tell
// little about direction.
const char kLookAlikes[] = "016789<>OoSsUuNnIiZzHXxLTPpDd{}()EWMwm\\/";

// Distances 300 and 1000 give 0.7, a clear winner; equal ones give 0. A zero second distance also
// gives 0, which avoids the division and is never confident.
double Margin(const _OCR_RESULT& reading) {
    if (reading.wDistance[1] == 0) return 0.0;
    return 1.0 - static_cast<double>(reading.wDistance[0]) / static_cast<double>(reading.wDistance[1]);
}

bool Confident(const _OCR_RESULT& reading) { return Margin(reading) > static_cast<double>(0.2f); }

// Code 0 counts as being in the set, and the limit of 128 keeps wider codes from being cut down to
// a matching char.
bool InSet(uint16_t code, const char* set) {
    return code == 0 || (code < 128 && std::strchr(set, static_cast<char>(code)) != nullptr);
}

bool IsEngDigChar(uint16_t code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

bool IsChineseChar(uint16_t code) { return code >= 0x4E00 && code <= 0x9FA5; }

// Readings are paired by index, so both lists must run in the same character order. upsideDown is
// written only when the answer is true.
bool SingleLine(const std::vector<_OCR_RESULT>& upright, const std::vector<_OCR_RESULT>& turned, bool& upsideDown,
                Evidence evidence) {
    const size_t pairs = std::min(upright.size(), turned.size());
    if (pairs < 5) return false;
    int up = 0, down = 0;
    for (size_t k = 0; k < pairs; ++k) {
        const _OCR_RESULT& u = upright[k];
        const _OCR_RESULT& t = turned[k];
        if (InSet(u.wCandidate[0], kLookAlikes) || InSet(t.wCandidate[0], kLookAlikes)) continue;
        if (Margin(u) - Margin(t) > 0.000001) {
            if (Confident(u) && Votes(u.wCandidate[0])) {
                ++up;
                Keep(evidence.upright, u);
            }
        } else if (Confident(t) && Votes(t.wCandidate[0])) {
            ++down;
            Keep(evidence.turned, t);
        }
    }
    // A direction needs four votes and five times the other side: 5 to 1 passes, 4 to 1 does not.
    if (down >= 4 && down >= 5 * up) {
        upsideDown = true;
        return true;
    }
    if (up >= 4 && up >= 5 * down) {
        upsideDown = false;
        return true;
    }
    return false;
}

// Adds to both weights without resetting them, so the caller sets their starting values.
void Weights(const std::vector<_OCR_RESULT>& upright, const std::vector<_OCR_RESULT>& turned, int& uprightWeight,
             int& turnedWeight, Evidence evidence) {
    const size_t pairs = std::min(upright.size(), turned.size());
    for (size_t k = 0; k < pairs; ++k) {
        const _OCR_RESULT& u = upright[k];
        const _OCR_RESULT& t = turned[k];
        if (u.wDistance[0] > 20000 && t.wDistance[0] > 20000) continue;
        // Evidence is wider than the weights: a small distance is enough without a clear margin,
        // and both readings of a pair may be kept.
        if ((Confident(u) || u.wDistance[0] < 5000) && Votes(u.wCandidate[0])) Keep(evidence.upright, u);
        if ((Confident(t) || t.wDistance[0] < 5000) && Votes(t.wCandidate[0])) Keep(evidence.turned, t);
        // The upright reading sets the weight even when the turned one wins; anything but a letter
        // or digit counts double.
        const int weight = IsEngDigChar(u.wCandidate[0]) ? 1 : 2;
        if (t.wDistance[0] < u.wDistance[0]) {
            if (Confident(t)) turnedWeight += weight;
        } else if (Confident(u)) {
            uprightWeight += weight;
        }
    }
}

}  // namespace orientation
}  // namespace libRURuzuKernal
