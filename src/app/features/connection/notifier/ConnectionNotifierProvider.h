#pragma once

#include "core/state/NotifierProvider.h"
#include "features/connection/notifier/ConnectionNotifier.h"

namespace velqor {

// The connection state and its operations; kept for the whole process.
inline const NotifierProvider<ConnectionNotifier> connectionNotifierProvider{
    "connectionNotifierProvider"};

}  // namespace velqor
