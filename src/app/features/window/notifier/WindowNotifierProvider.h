#pragma once

#include "core/state/NotifierProvider.h"
#include "features/window/notifier/WindowNotifier.h"

namespace velqor {

// The main window's controller; created by start-up, kept for the process.
inline const NotifierProvider<WindowNotifier> windowNotifierProvider{"windowNotifierProvider"};

}  // namespace velqor
