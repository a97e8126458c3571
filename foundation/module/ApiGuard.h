// The boundary of an exported C function: no C++ exception may cross it.  Guarded runs the work
// and answers its result, or the fallback when it throws; GuardedVoid does the same for work
// without a result.
#pragma once

#include <utility>

namespace foundation {

template <class Result, class Work>
Result Guarded(Result fallback, Work&& work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        return fallback;
    }
}

template <class Work>
void GuardedVoid(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
    }
}

}  // namespace foundation
