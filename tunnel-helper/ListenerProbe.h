#pragma once

#include <QString>

namespace velqor::helper {

// Whether something accepts TCP connections on 127.0.0.1 at a port: the
// core's port that the rules send traffic to.
class ListenerProbe {
  public:
    // "" when a connection to 127.0.0.1:`port` is accepted within `limitMs`;
    // else why not. Sends nothing.
    static QString check(int port, int limitMs);
};

}  // namespace velqor::helper
