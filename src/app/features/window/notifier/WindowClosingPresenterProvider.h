#pragma once

#include <QCoro/QCoroTask>
#include <functional>

#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifier.h"

namespace velqor {

// Opens the window-closing dialog (hide or exit) and completes when it is
// closed: DialogNotifier::showWindowClosing.
using WindowClosingPresenter = std::function<QCoro::Task<void>(ProviderContainer*)>;

inline const Provider<WindowClosingPresenter> windowClosingPresenterProvider{
    "windowClosingPresenterProvider", [](Ref) {
        return WindowClosingPresenter([](ProviderContainer* container) {
            return container->notifier(dialogNotifierProvider).showWindowClosing();
        });
    }};

}  // namespace velqor
