// Pieces the key-word readers of the card-kind roads share: the key-character table and the
// components of character size they read.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cardkinds/CloudGeneral.h"

namespace cardkinds {

// One unseen entry (state 0) per character, in order.
CCloudGeneral::KeyTable KeyCharacterTable(std::initializer_list<uint16_t> characters);

// The black components of a binary crop with width and height 9 .. 99 whose width/height and
// height/width both lie strictly between 0.7 and maxRatio, in the labeller's order.
std::vector<tagRECT> CharacterBoxes(CRawImage& binaryCrop, double maxRatio);

// The key characters of one line: the entries in `state`, in table order, whose box is no taller
// than 1.5 times its width nor wider than maxWH times its height (no shape test when maxWH is
// 0).  Entry k stands for key position k, k - 13 beyond the first 13 (the second copy of a
// title).  avgH and avgBottom are integer means.
struct KeyRow {
    int n = 0;
    int pf = 0, pl = 0;  // positions of the first and last
    tagRECT first, last;
    int avgH = 0, avgBottom = 0;
};
KeyRow ReadRow(const CCloudGeneral::KeyTable& table, int state, double maxWH);

}  // namespace cardkinds
