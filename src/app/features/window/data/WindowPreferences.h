#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>

#include "core/preferences/PreferenceRow.h"
#include "features/window/model/ActionsAtClosing.h"

namespace velqor {

// The window's preferences (see VELQOR_PREFERENCE_ROW for the row form).
class WindowPreferences {
  public:
    // "<x>,<y>" with real numbers; none removes the key.
    VELQOR_PREFERENCE_ROW(windowPosition, "window_position", std::optional<QPointF>, std::nullopt)
    // "<width>,<height>".
    VELQOR_PREFERENCE_ROW(windowSize, "window_size", QSizeF, QSizeF(868.0, 668.0))
    VELQOR_PREFERENCE_ROW(windowMaximized, "window_maximized", bool, false)
    VELQOR_PREFERENCE_ROW(actionAtClose, "action_at_close", ActionsAtClosing, ActionsAtClosing::ask)
    VELQOR_PREFERENCE_ROW(silentStart, "silent_start", bool, false)
};

}  // namespace velqor
