#include "features/common/notifier/DialogNotifier.h"

namespace velqor {

QCoro::Task<void> DialogNotifier::showCustomAlertFromErr(PresentedError) {
    co_return;
}

QCoro::Task<bool> DialogNotifier::showWarpLicense() {
    co_return false;
}

}  // namespace velqor
