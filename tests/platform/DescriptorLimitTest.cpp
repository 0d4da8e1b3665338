#include "platform/process/DescriptorLimit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using velqor::platform::DescriptorLimit;

namespace {

// In a child, so that this process keeps its own limit: the soft limit is
// lowered under the hard one, then raised again to it.
TEST(DescriptorLimitTest, TheSoftLimitRisesToTheHardOne) {
    const auto before = DescriptorLimit::current();
    ASSERT_GT(before.hard, 64u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit lowered{64, static_cast<rlim_t>(before.hard)};
        if (setrlimit(RLIMIT_NOFILE, &lowered) != 0 || DescriptorLimit::current().soft != 64) {
            _exit(2);
        }
        const auto raised = DescriptorLimit::raiseToHard();
        _exit(raised.soft == before.hard && raised.hard == before.hard ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
