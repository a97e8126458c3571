// Every end-to-end test starts with the front end as a new process has it.  The settings a test
// makes through the C interface (the credibility checks of the requested kinds, region types,
// the language) outlive FreeRURuzu by design, so without this a test's answer would depend on the
// tests that ran before it in the same program.
#include <gtest/gtest.h>

#include "frontend/Process.h"

namespace {

class FreshFrontEnd : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*test*/) override { frontend::ResetMainProcess(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFrontEnd);
    return true;
}();

}  // namespace
