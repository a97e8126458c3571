#include "HostileCost.h"

#include <atomic>
#include <ctime>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define CARDIVEX_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CARDIVEX_HEAP_HOOKS 1
#endif
#endif

#ifdef CARDIVEX_HEAP_HOOKS
// The sanitizer allocator's interface (declared here: not every compiler ships its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace testsupport {

namespace {

// Processor time of the whole process: a loop that never ends burns it, while a machine busy with
// other work (parallel test runs, builds) hardly changes it, as it does wall time.
double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

#ifdef CARDIVEX_HEAP_HOOKS
// Heap in use while a case runs, counted from the allocator's hooks (which stay installed for
// the life of the process and count only while active is set).
std::atomic<bool> active{false};
std::atomic<long long> current{0};
std::atomic<long long> peak{0};

void OnMalloc(const volatile void*, size_t size) {
    if (!active.load(std::memory_order_relaxed)) return;
    const long long now = current.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void OnFree(const volatile void* pointer) {
    if (!active.load(std::memory_order_relaxed) || !pointer) return;
    current.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(pointer)));
}

bool InstallHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}
#endif

}  // namespace

bool HeapIsMeasured() {
#ifdef CARDIVEX_HEAP_HOOKS
    return InstallHooks();
#else
    return false;
#endif
}

void RunBounded(const std::string& name, const CostBound& bound, const std::function<void()>& body) {
    const bool measured = HeapIsMeasured();
#ifdef CARDIVEX_HEAP_HOOKS
    current = 0;
    peak = 0;
    active = measured;
#endif
    const double start = ProcessorSeconds();
    body();
    const double seconds = ProcessorSeconds() - start;
#ifdef CARDIVEX_HEAP_HOOKS
    active = false;
    const long long peakBytes = peak.load();
#else
    const long long peakBytes = 0;
#endif
    EXPECT_LE(seconds, bound.seconds) << name << ": took " << seconds << " s of processor time";
    if (measured) {
        EXPECT_LE(peakBytes, static_cast<long long>(bound.heapBytes))
            << name << ": heap grew by " << peakBytes << " bytes";
    }
}

void RunHostileCases(const std::vector<HostileCase>& cases, const CostBound& bound) {
    for (const HostileCase& c : cases) RunBounded(c.name, bound, c.run);
}

}  // namespace testsupport
