/*
 * Replaces the helper operations with ones that append to a single call list and finish at once,
 * so a test can check which calls were made and in what order. The preset answers are independent:
 * activate follows `activateAnswer` alone, whether or not ensure ran first.
 */
#pragma once

#include <QStringList>

#include "features/connection/data/MacosTunHelperService.h"

namespace velqor::testing {

// The tunnel helper control without a helper: answers as set, records calls
// ("ensure", "activate 2080 gvisor true", "deactivate").
class FakeMacosTunHelperService : public MacosTunHelperService {
  public:
    FakeMacosTunHelperService() : MacosTunHelperService(nullptr) {}

    QCoro::Task<MacosTunHelper> ensure() const override {
        calls << "ensure";
        co_return ensureAnswer;
    }
    QCoro::Task<bool> activate(int port, QString stack, bool strictRoute) const override {
        // The stack and the flag are filled in together, so a percent sequence inside the stack
        // name is not expanded again.
        calls << QStringLiteral("activate %1 %2 %3")
                     .arg(port)
                     .arg(stack, strictRoute ? "true" : "false");
        co_return activateAnswer;
    }
    QCoro::Task<> deactivate() const override {
        calls << "deactivate";
        co_return;
    }
    QCoro::Task<> shutdown() const override {
        calls << "shutdown";
        co_return;
    }

    MacosTunHelper ensureAnswer = MacosTunHelper::helperRunning;
    bool activateAnswer = true;
    // Mutable because the overridden operations are const and still have to log.
    mutable QStringList calls;
};

}  // namespace velqor::testing
