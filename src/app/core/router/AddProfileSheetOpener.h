#pragma once

#include <QString>
#include <functional>

#include "core/logger/Logger.h"
#include "core/state/Provider.h"

namespace velqor {

// Opens the add-profile sheet with a profile link; the router calls it after
// the frame in which its redirect took the link. Filled by the bottom-sheet
// presenter; until then the link is logged as not handled.
inline const Provider<std::function<void(const QString&)>> addProfileSheetOpenerProvider{
    "addProfileSheetOpenerProvider", [](Ref) -> std::function<void(const QString&)> {
        return [](const QString&) {
            Logger::named(QStringLiteral("AppRouter"))
                .warning(QStringLiteral("no add-profile sheet to take a profile link"));
        };
    }};

}  // namespace velqor
