#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "core/async/FireAndForget.h"
#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/BottomSheetsNotifier.h"

namespace velqor {

// Opens the add-profile sheet with a profile link; the router calls it after
// the frame in which its redirect took the link. The bottom-sheet
// presenter's sheet.
inline const Provider<std::function<void(const QString&)>> addProfileSheetOpenerProvider{
    "addProfileSheetOpenerProvider", [](Ref ref) -> std::function<void(const QString&)> {
        QPointer<ProviderContainer> container = &ref.container();
        return [container](const QString& link) {
            fireAndForget(showAddProfileSheet(container, link), "add-profile sheet");
        };
    }};

}  // namespace velqor
