#pragma once

#include "core/state/NotifierProvider.h"
#include "features/account/notifier/NoticeNotifier.h"

namespace velqor {

// The visible service notice; kept for the whole process.
inline const NotifierProvider<NoticeNotifier> noticeProvider{"noticeProvider"};

}  // namespace velqor
