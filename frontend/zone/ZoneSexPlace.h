// A zone's sex place, which prints only F, M, X or a filler.  Under a blur or on embossed print
// the recogniser reads an M there H, R or A, an F E or P, with the printed letter offered close
// behind; no check digit covers the place, but the layout tells which of the candidates can stand
// there.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "kernel/template/OutPutResult.h"

namespace frontend {

// The sex place of zone lines of a layout's shape (three of 30: the second line's 8th character;
// two of 36 or 44: the second line's 21st), as (line, position); none for lines of no layout.
std::optional<std::pair<size_t, size_t>> SexPlace(const std::vector<std::wstring>& lines);

// Whether the sex place prints c: F, M, X or a filler.
bool PrintedAtSexPlace(wchar_t c);

// The character at the sex place of a zone's lines (the first `count` of zone, as read), read as
// one the place does not print, takes the recogniser's second choice where the place prints it
// and it is offered within a fifth of the first's distance: the two candidates and their distances
// swap and the line's text takes it.  Whether it changed.  Nothing changes in lines of no layout
// or whose characters and text do not match one for one.  On the capture model's check set (41
// sex places misread, 35 of them as characters the place does not print): 15 come back, 2 read A
// and I take an X (an M printed), none read right changes; taking the first of the next four
// candidates that the place prints took 8 more wrong (an embossed M read far from every letter
// offers X, F or a filler among others at random).
bool SettleSexPlace(std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count);

}  // namespace frontend
