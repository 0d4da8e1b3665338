#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/elevation/ElevatedLauncher.h"

namespace velqor::testing {

// Records each launch and answers with `result`; `onLaunch` runs first (to
// bring up a listener, for instance).
class FakeElevatedLauncher : public platform::ElevatedLauncher {
  public:
    struct Launch {
        QString executable;
        QString command;
    };

    QCoro::Task<bool> launch(QString executable, QString command) override {
        launches.push_back({executable, command});
        if (onLaunch) {
            onLaunch();
        }
        co_return result;
    }

    bool result = true;
    std::function<void()> onLaunch;
    std::vector<Launch> launches;
};

}  // namespace velqor::testing
