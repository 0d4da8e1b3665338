#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>

#include "core/model/AppProxyMode.h"
#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/BottomSheetsNotifier.h"

namespace velqor {

// Opens the automatic-selection sheet of a list and completes when it
// closes: the bottom-sheet presenter's sheet (tests override this holder).
using ShowAutoAppsSelection = std::function<QCoro::Task<void>(AppProxyMode)>;

inline const Provider<ShowAutoAppsSelection> showAutoAppsSelectionProvider{
    "showAutoAppsSelectionProvider", [](Ref ref) -> ShowAutoAppsSelection {
        QPointer<ProviderContainer> container = &ref.container();
        return
            [container](AppProxyMode mode) { return showAutoAppsSelectionSheet(container, mode); };
    }};

}  // namespace velqor
