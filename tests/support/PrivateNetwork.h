#pragma once

#include <unistd.h>

#include <QString>

namespace velqor::testing {

// Whether the tunnel helper this test starts may load its firewall rules:
// the test runs as root in a network namespace of its own (ctest runs the
// helper's and the integration runners through
// tests/runners/in-private-netns.sh, which says so). Elsewhere a helper cannot
// raise the tunnel (not root), or must not (the machine's own namespace).
inline bool rulesStayInThisTest() {
    return ::geteuid() == 0 && qEnvironmentVariable("VELQOR_PRIVATE_NETNS") == QLatin1String("1");
}

}  // namespace velqor::testing
