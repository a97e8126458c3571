// The library's process-wide prediction state behind the exported functions of
// include/varisort/varisort.h: one CMLProcess, the started flag and the number of holds taken
// by InitVarisort and not yet given back.
#pragma once

#include <memory>

#include "classifier/MLProcess.h"

namespace varisort {

// The object the exports forward to (empty before the first InitVarisort).
std::shared_ptr<CMLProcess> MainProcess();
// Back to the state at load: no object, not started, no hold.  For tests.
void ResetVarisort();

}  // namespace varisort
