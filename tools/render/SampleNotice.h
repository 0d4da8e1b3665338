#pragma once

#include "features/account/notifier/NoticeNotifier.h"

namespace velqor {

// A service notice that shows from the start: a warning with a link, with
// its English and Persian texts, for renders of the home page's banner.
class SampleNotice : public NoticeNotifier {
  protected:
    std::optional<AppNotice> build() override;
};

}  // namespace velqor
