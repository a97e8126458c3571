// Recognised characters for tests: one _OCR_RESULT per character of a text, the text's character
// as the first candidate and distances rising by 10 per rank.
#pragma once

#include <string>
#include <vector>

#include "kernel/template/RecogResult.h"

namespace testsupport {

// One record per character of firsts; every other candidate slot holds 0.
std::vector<_OCR_RESULT> OcrLine(const std::wstring& firsts);
// One record whose candidates, best first, are the characters of candidates (at most ten).
_OCR_RESULT OcrChar(const std::wstring& candidates);

}  // namespace testsupport
