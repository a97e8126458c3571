// The library's process-wide prediction state behind the exported functions of
// include/varisort/varisort.h: one CMLProcess and the started flag.
#pragma once

#include <memory>

#include "classifier/MLProcess.h"

namespace varisort {

// The object the exports forward to (empty before the first InitVarisort).
std::shared_ptr<CMLProcess> MainProcess();
// Back to the state at load: no object, not started.  For tests.
void ResetVarisort();

}  // namespace varisort
