// The second look at a near tie of two name letters: when it settles the tie for the other letter.
#include "frontend/zone/ZoneNameTies.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// A reading offering these candidates at these distances, best first.
_OCR_RESULT Reading(std::initializer_list<std::pair<char, int>> candidates) {
    _OCR_RESULT r{};
    int k = 0;
    for (const auto& [c, d] : candidates) {
        r.wCandidate[k] = static_cast<uint16_t>(c);
        r.wDistance[k] = static_cast<uint16_t>(d);
        ++k;
    }
    return r;
}

}  // namespace

// The readings of phone frames and photographs: a second look that puts the other letter first
// by a few per cent (the paper's specks darkened beside a sharp L, P or T) leaves the tie as read;
// one that puts it first by a tenth or more, or no longer offers the first letter (an M whose
// middle a blur faded), settles it.
TEST(ZoneNameTies, OnlyADecisiveSecondLookSettlesATie) {
    const struct {
        const char* what;
        _OCR_RESULT tie, again;
        bool settles;
    } cases[] = {
        {"L read U by 2 %", Reading({{'L', 345}, {'U', 357}}), Reading({{'U', 357}, {'L', 365}, {'0', 428}}), false},
        {"P read B by 4 %", Reading({{'P', 369}, {'B', 395}}), Reading({{'B', 379}, {'P', 393}, {'R', 443}}), false},
        {"T read I by 3 %", Reading({{'T', 400}, {'I', 406}}), Reading({{'I', 422}, {'T', 436}, {'0', 450}}), false},
        {"M, the V gone", Reading({{'V', 408}, {'M', 417}}), Reading({{'M', 447}, {'W', 475}, {'Y', 503}}), true},
        {"E by a tenth", Reading({{'F', 300}, {'E', 310}}), Reading({{'E', 300}, {'F', 330}}), true},
        {"the first letter kept", Reading({{'F', 300}, {'E', 310}}), Reading({{'F', 290}, {'E', 330}}), false},
        {"a third letter", Reading({{'F', 300}, {'E', 310}}), Reading({{'H', 290}, {'E', 330}}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(frontend::SecondLookSettles(c.tie, c.again), c.settles) << c.what;
}
