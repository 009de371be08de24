// What a test needs of the machine it runs on (a locale, a device, a
// program unpacked by scripts/install-deps, an address-space cap that works)
// and does not find there. Off CI the test is skipped with the reason; under
// CI=true the machine is set up for every test, so the absence fails it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace absent {

inline bool forbidden()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

} // namespace absent

// HB_ABSENT(reason << more): ends the test, skipped or (under CI=true)
// failed. One return statement, as GTEST_SKIP and GTEST_FAIL are, so that
// it sits under a caller's unbraced if.
#define HB_ABSENT(reason)                                                                                        \
    return ::testing::internal::AssertHelper(absent::forbidden() ? ::testing::TestPartResult::kFatalFailure     \
                                                                 : ::testing::TestPartResult::kSkip,            \
                                             __FILE__, __LINE__, "") =                                           \
               ::testing::Message() << (absent::forbidden() ? "not here, which CI does not allow: " : "") << reason
