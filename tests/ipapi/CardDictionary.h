// The grey-recogniser dictionary the orientation suites and benchmark read cards with: digits,
// capitals, small letters and angle brackets (DejaVu Sans and OCR-B) and the cards' Chinese
// characters (Noto Sans CJK), every class answering filter type 257.  No test framework: the benchmark builds it too.
#pragma once

#include <string>

#include "tools/libmaker/GrayLibMaker.h"

namespace iprecogtest {

// The sub type whose file WriteCardDictionaryTo writes ("pntQXPENPDA.lib"); the same dictionary
// is also written for the business-card sub type 12 ("pntQXPENPDABC.lib").
constexpr int kCardSubType = 7;

// Empty (no classes) when the fonts are not installed.
libmaker::GrayLibModel CardDictionaryModel();

// Writes both files into folder (ending in "/"): false when the model is empty or a file fails.
bool WriteCardDictionaryTo(const std::string& folder);

}  // namespace iprecogtest
