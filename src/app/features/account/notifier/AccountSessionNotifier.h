#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "core/state/AsyncNotifier.h"
#include "features/account/model/SessionState.h"

namespace velqor {

// The signed-in user's account session: the service's answer to the last
// session start, or none while signed out. Its notice feeds the notice
// holder. Holder: accountSessionProvider.
//
// For now it carries no session: provisioning (starting the session,
// copying the service's settings and installing the user's profile) is not
// wired in yet, and the holder answers none.
class AccountSessionNotifier
    : public AsyncNotifier<std::optional<SessionState>> {
  Q_OBJECT

protected:
  QCoro::Task<std::optional<SessionState>> build() override {
    co_return std::nullopt;
  }
};

} // namespace velqor
