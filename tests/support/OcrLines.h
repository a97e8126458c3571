// Recognised characters for tests: one _OCR_RESULT per character of a text, the text's character
// as the first candidate and distances rising by 10 per rank.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/template/RecogResult.h"

namespace testsupport {

// One record per character of firsts; every other candidate slot holds 0.
std::vector<_OCR_RESULT> OcrLine(const std::wstring& firsts);
// One record whose candidates, best first, are the characters of candidates (at most ten).
_OCR_RESULT OcrChar(const std::wstring& candidates);
// OcrLine with character i in the box from (left + i x pitch, 0), width x height; a space
// leaves its place empty (no record).
std::vector<_OCR_RESULT> OcrLineAt(const std::wstring& firsts, int64_t left, int64_t pitch, int64_t width,
                                   int64_t height);

}  // namespace testsupport
