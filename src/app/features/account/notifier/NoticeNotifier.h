#pragma once

#include <QObject>
#include <QSet>
#include <optional>

#include "core/state/Notifier.h"
#include "features/account/model/AppNotice.h"

namespace velqor {

// The visible service notice, or none. The notice poll of the account
// session feeds it; until then there is none. A dismissed notice's content
// is remembered so that the same notice does not show again.
// Holder: noticeProvider.
class NoticeNotifier : public Notifier<std::optional<AppNotice>> {
    Q_OBJECT

  public:
    // Hides the visible notice at once and remembers it; nothing when none shows.
    Q_INVOKABLE void dismiss() {
        const auto& shown = state();
        if (!shown) {
            return;
        }
        dismissed_.insert(shown->contentHash());
        setState(std::nullopt);
    }

    // Whether `notice` was dismissed before.
    bool wasDismissed(const AppNotice& notice) const {
        return dismissed_.contains(notice.contentHash());
    }

  protected:
    std::optional<AppNotice> build() override { return std::nullopt; }

  private:
    QSet<QString> dismissed_;
};

}  // namespace velqor
