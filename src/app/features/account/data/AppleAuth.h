#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/async/TimerScheduler.h"
#include "core/logger/InfraLogger.h"
#include "features/account/data/AppleAuthException.h"
#include "platform/launcher/UrlLauncher.h"

namespace velqor {

// Apple sign-in in the system browser: the account service's Apple start
// page runs the Apple side and redirects back to a loopback listener with a
// one-time code, which the account service later redeems. No PKCE and no
// client id on this side. Keeps nothing between attempts.
//
// Failures: AppleAuthException (cancelled only when the user cancelled at
// Apple); a failure to listen, or one thrown by the browser opener, passes
// on unchanged. The listener is closed, dropping its connections, before a
// sign-in returns or fails.
class AppleAuth : private InfraLogger<AppleAuth> {
  public:
    using InfraLogger::logger;

    // `serviceBase`: the account service's origin. `scheduler` times the
    // wait and must outlive the calls.
    AppleAuth(QUrl serviceBase, std::shared_ptr<platform::UrlLauncher> launcher,
              TimerScheduler& scheduler = TimerScheduler::system());

    QCoro::Task<QString> signInGetCode() const;

    // The failure for a callback with the "error" parameter `error` (none:
    // absent: a callback with a code that was not usable), after the state
    // did or did not match; the first row that applies, a mismatched state
    // first.
    static AppleAuthException errorFor(const std::optional<QString>& error, bool stateMatched);

  private:
    QUrl serviceBase_;
    std::shared_ptr<platform::UrlLauncher> launcher_;
    TimerScheduler* scheduler_;
};

}  // namespace velqor
