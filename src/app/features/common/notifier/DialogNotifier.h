#pragma once

#include <QCoro/QCoroTask>

#include "core/model/PresentedError.h"
#include "core/state/Notifier.h"

namespace velqor {

// Opens the shared dialogs and answers their results. This base shows
// nothing: an alert is closed at once and the WARP terms count as dismissed.
// The desktop shell replaces it (dialogNotifierProvider) with the presenter
// of its QML dialogs.
class DialogNotifier : public Notifier<bool> {
    Q_OBJECT

  public:
    // An alert built from a presented failure; completes when it is closed.
    virtual QCoro::Task<void> showCustomAlertFromErr(PresentedError error);
    // The WARP terms of service; true only when the user agreed.
    virtual QCoro::Task<bool> showWarpLicense();

  protected:
    bool build() override { return true; }
};

}  // namespace velqor
