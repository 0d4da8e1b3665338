#pragma once

#include <QObject>

#include "core/state/Notifier.h"

namespace velqor {

// Whether the sign-in page shows that the session expired: set when the
// account service rejected the token, cleared by the next successful
// sign-in, false at start. Holder: sessionExpiredNoticeProvider.
class SessionExpiredNotice : public Notifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)

  public:
    bool shown() const { return state(); }
    void set(bool shown) { setState(shown); }

  protected:
    bool build() override { return false; }
};

}  // namespace velqor
