// Check-digit arithmetic of machine-readable-zone lines as the credibility checks use it:
// character values '<' 0, '0'..'9' 0..9, 'A'..'Z' 10..35, any other character the value of the
// character scanned before it (0 for the first scanned); weights 7, 3, 1 repeating from each
// field's first character, continued across the segments of a composite; the check digit is the
// weighted sum modulo 10.
//
// The arithmetic is the zone checks' own (kernel/dictionaries/MRZCheckDigit.h); these helpers
// only give it the positions the credibility checks name.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace libRURuzuKernal {
namespace zonedigits {

// Inclusive range of positions in the scanned text.
using Segment = std::pair<size_t, size_t>;

// Values of text[start..], indexed from start (values[0] is text[start]).
std::vector<int> ScanValues(const std::wstring& text, size_t start);
// Check digit (0..9) over segments of positions of the text; values come from ScanValues with
// the same start, and every position lies inside the scanned text.
int CheckDigit(const std::vector<int>& values, size_t start, std::initializer_list<Segment> segments);

}  // namespace zonedigits
}  // namespace libRURuzuKernal
