/*
 * Keeps the names of the current and the previous test in static buffers, so that a signal handler
 * can print them without allocating. The listener methods fill the buffers as tests start and end.
 * install() registers the listener and, outside AddressSanitizer builds, the handler, which prints
 * the names and a backtrace and raises the signal again.
 */
#include "support/CrashReport.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VELQOR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested instead of joined to the line above with &&: a preprocessor without __has_feature can't
// parse the call, even behind a false condition.
#define VELQOR_UNDER_ASAN 1
#endif
#endif

namespace velqor::testing {

namespace {

// What the handler reads: plain buffers, written between tests.
constexpr std::size_t kNameBytes = 512;
// Empty until the first test starts, which the handler reports in its own words.
char runningTest[kNameBytes] = "";
char previousTest[kNameBytes] = "";
// volatile sig_atomic_t is a type that a handler may read while ordinary code writes it.
volatile sig_atomic_t testEnded = 0;

constexpr int kMaxFrames = 128;
// The handler runs here, so that a stack overflow is reported too.
alignas(16) char alternateStack[64 * 1024];

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void copyName(char (&to)[kNameBytes], const std::string& name) {
    // Names over 511 bytes are cut, which leaves room for the terminator.
    const std::size_t size = std::min(name.size(), kNameBytes - 1);
    std::memcpy(to, name.data(), size);
    to[size] = '\0';
}

// Only async-signal-safe calls from here on: write(2), and backtrace(),
// whose library is loaded by install().
void say(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        // write() may take only part of the text, so the loop goes on from where it stopped; on an
        // error it gives up.
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void sayHex(std::uintptr_t value) {
    // "0x", two digits per byte and the terminator: 19 bytes for an 8-byte value.
    char text[2 + 2 * sizeof value + 1];
    char* end = text + sizeof text - 1;
    *end = '\0';
    // Digits are filled in from the end, lowest first: 0x2f stores 'f', '2', 'x', '0'. The
    // do-while gives zero one digit, "0x0".
    char* at = end;
    do {
        *--at = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    *--at = 'x';
    *--at = '0';
    say(at);
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "a fatal signal";
    }
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
    say("\n*** fatal signal ");
    say(signalName(signal));
    if ((signal == SIGSEGV || signal == SIGBUS) && info) {
        say(" at address ");
        sayHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
    if (runningTest[0] == '\0') {
        say(" before the first test started\n");
    } else {
        // After a test has ended, code such as the next suite's set-up may still run under its
        // name.
        say(testEnded ? " after this test ended: " : " while running ");
        say(runningTest);
        say("\n*** the test before it: ");
        say(previousTest[0] == '\0' ? "none" : previousTest);
        say("\n");
    }
    say("*** stack trace, innermost call first:\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    say("*** end of the stack trace\n");
    // The handler was reset on entry: the signal ends the process as it
    // would have without it, once this returns.
    ::raise(signal);
}

}  // namespace

void CrashReport::install() {
    const bool brief = GTEST_FLAG_GET(brief);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CrashReport(brief));
#ifndef VELQOR_UNDER_ASAN
    // The first backtrace() may load a library and allocate, which must not happen inside the
    // handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK selects the alternate stack; SA_RESETHAND restores the default action, without
    // which the handler's raise() would enter it again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals) {
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

void CrashReport::OnTestStart(const ::testing::TestInfo& test) {
    const std::string name = std::string(test.test_suite_name()) + '.' + test.name();
    // The old name has to be saved before copyName() overwrites it. On the first test there is
    // none, and previousTest stays empty.
    if (runningTest[0] != '\0') {
        std::memcpy(previousTest, runningTest, kNameBytes);
    }
    copyName(runningTest, name);
    testEnded = 0;
    if (announce_) {
        say("[ RUN      ] ");
        say(runningTest);
        say("\n");
    }
}

void CrashReport::OnTestEnd(const ::testing::TestInfo&) {
    testEnded = 1;
}

}  // namespace velqor::testing
