#pragma once

#include <gtest/gtest.h>

namespace velqor::testing {

// Makes a runner that dies on a signal say where: a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) writes the name of the test that was
// running, the one before it, and the stack to stderr, then ends the
// process on that same signal (ctest and the test command still see the
// crash). With --gtest_brief, which prints nothing for a test that passes,
// it also writes each test's name to stderr as the test starts, so that a
// runner killed outright (its time limit) shows where it was too, and the
// log lines in between show which test wrote them.
//
// Under AddressSanitizer the sanitizer's own report stands in for the
// handler (it names the fault and the stack better); the names as the tests
// start still show which test it was.
class CrashReport : public ::testing::EmptyTestEventListener {
  public:
    // Once, after InitGoogleTest: appends the listener and installs the
    // handler.
    static void install();

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

  private:
    explicit CrashReport(bool announce) : announce_(announce) {}

    bool announce_;
};

}  // namespace velqor::testing
