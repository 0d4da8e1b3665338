#pragma once

#include <QCoro/QCoroTask>
#include <functional>

#include "core/state/Provider.h"

namespace velqor {

class ProviderContainer;

// Opens the window-closing dialog (hide or exit) and completes when it is
// closed. Empty until the dialogs provide it; a close request set to "ask"
// then quits, so the window can always be closed.
using WindowClosingPresenter = std::function<QCoro::Task<void>(ProviderContainer*)>;

inline const Provider<WindowClosingPresenter> windowClosingPresenterProvider{
    "windowClosingPresenterProvider", [](Ref) { return WindowClosingPresenter{}; }};

}  // namespace velqor
