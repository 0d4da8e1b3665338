#pragma once

#include <vector>

#include "core/async/Completer.h"
#include "features/common/notifier/DialogNotifier.h"

namespace velqor::testing {

// Records the alerts and WARP-terms requests; the WARP terms answer
// `warpAnswer`. With `holdAlerts`, an alert stays open until `closeAlerts()`.
class FakeDialogNotifier : public DialogNotifier {
  public:
    QCoro::Task<void> showCustomAlertFromErr(PresentedError error) override {
        alerts.push_back(error);
        if (holdAlerts) {
            Completer<void> open;
            openAlerts.push_back(open);
            co_await open.future();
        }
    }
    QCoro::Task<bool> showWarpLicense() override {
        ++warpRequests;
        co_return warpAnswer;
    }
    void closeAlerts() {
        auto open = std::move(openAlerts);
        openAlerts.clear();
        for (auto& alert : open) {
            alert.complete();
        }
    }

    std::vector<PresentedError> alerts;
    std::vector<Completer<void>> openAlerts;
    bool holdAlerts = false;
    bool warpAnswer = false;
    int warpRequests = 0;
};

}  // namespace velqor::testing
