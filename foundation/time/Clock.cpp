/*
 * Serves the current time from one replaceable function shared by the whole process, falling back
 * to the system clock while none is installed.
 */
#include "foundation/time/Clock.h"

#include <utility>

namespace libRURuzuKernal {

namespace {

std::function<std::time_t()>& Source() {
    static std::function<std::time_t()> source;
    return source;
}

}  // namespace

std::time_t CClock::Now() {
    const auto& source = Source();
    return source ? source() : std::time(nullptr);
}

int CClock::LocalYear() {
    const std::time_t now = Now();
    std::tm local{};
    if (!localtime_r(&now, &local)) return 1970;
    // tm_year counts from 1900, so 124 gives 2024.
    return local.tm_year + 1900;
}

void CClock::Set(std::function<std::time_t()> source) { Source() = std::move(source); }

void CClock::Reset() { Source() = nullptr; }

}  // namespace libRURuzuKernal
