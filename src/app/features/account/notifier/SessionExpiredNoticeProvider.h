#pragma once

#include "core/state/NotifierProvider.h"
#include "features/account/notifier/SessionExpiredNotice.h"

namespace velqor {

// The session-expired notice of the sign-in page; kept for the whole process.
inline const NotifierProvider<SessionExpiredNotice> sessionExpiredNoticeProvider{
    "sessionExpiredNoticeProvider"};

}  // namespace velqor
