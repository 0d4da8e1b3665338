#pragma once

#include <QString>
#include <functional>

#include "core/state/Provider.h"

namespace velqor {

// Opens the add-profile sheet with a profile link; the router calls it after
// the frame in which its redirect took the link. Start-up plugs in the
// bottom-sheet presenter's sheet (bootstrap/FeatureBindings); without it, as
// in the router's own tests, the link is dropped.
inline const Provider<std::function<void(const QString&)>> addProfileSheetOpenerProvider{
    "addProfileSheetOpenerProvider",
    [](Ref) -> std::function<void(const QString&)> { return [](const QString&) {}; }};

}  // namespace velqor
