#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

#include "core/logger/AppLogger.h"
#include "core/state/Notifier.h"
#include "features/app_update/model/UpdatePromptConfig.h"

namespace velqor {

// The update prompt (holder updatePromptNotifierProvider; state: whether it
// has asked in this run). At most once per start, and only in builds of the
// general release channel, it fetches the appcast with a plain GET (no
// redirects, at most AppcastReader::kMaxBytes; any failure reads as an empty
// feed) and, when the feed's Linux item names a version newer than the
// running one, shows the new-version dialog for it. Nothing a feed names is
// ever downloaded or run; the dialog only offers the item's web page.
class UpdatePromptNotifier : public Notifier<bool>, private AppLogger<UpdatePromptNotifier> {
    Q_OBJECT

  public:
    using AppLogger::logger;
    static constexpr std::chrono::seconds kTimeout{15};

    QCoro::Task<void> promptOnce(UpdatePromptConfig config);

  protected:
    bool build() override { return false; }
};

}  // namespace velqor
