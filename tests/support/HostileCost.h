// Cost bounds for the hostile-input tables: every case runs through RunBounded, which measures
// its processor time and its peak heap growth and checks both against the case's bound.  The time
// bound is a generous guard against endless loops (a few seconds even under the sanitizers), not
// a speed measurement; speed is measured by the benchmarks.  Processor time rather than wall
// time, so that a machine loaded by other work does not fail a case; a case blocked without
// using the processor is left to the test runner's timeout.  Peak heap is counted through the
// sanitizer allocator's hooks, so memory bounds are checked only in sanitizer builds (the
// test build); elsewhere only the time bound applies.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct CostBound {
    double seconds = 5;                   // processor-time guard
    size_t heapBytes = size_t(64) << 20;  // peak heap above the level at the start
};

// True when peak heap is measured in this build.
bool HeapIsMeasured();

// Runs body and adds a test failure naming the case when it took longer or grew the heap more
// than bound allows.
void RunBounded(const std::string& name, const CostBound& bound, const std::function<void()>& body);

// One row of a hostile-input table: a name and a body that checks its own answers.
struct HostileCase {
    const char* name;
    std::function<void()> run;
};

// Runs every case through RunBounded with the same bound.
void RunHostileCases(const std::vector<HostileCase>& cases, const CostBound& bound = CostBound{});

}  // namespace testsupport
