#pragma once

#include <QCoro/QCoroTask>
#include <functional>

#include "core/state/Provider.h"
#include "features/per_app_proxy/model/AppProxyMode.h"

namespace velqor {

// Opens the automatic-selection sheet of a list and completes when it
// closes. Until the sheet exists it opens nothing; the bottom-sheet
// presenter overrides this holder.
using ShowAutoAppsSelection = std::function<QCoro::Task<void>(AppProxyMode)>;

inline const Provider<ShowAutoAppsSelection> showAutoAppsSelectionProvider{
    "showAutoAppsSelectionProvider", [](Ref) -> ShowAutoAppsSelection {
        return [](AppProxyMode) -> QCoro::Task<void> { co_return; };
    }};

}  // namespace velqor
