#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>
#include <memory>

namespace velqor::platform {
class UrlLauncher;
class ShareService;
}  // namespace velqor::platform

namespace velqor {

// Hands addresses and files to the operating system: opens an address in its
// default application and offers a file for sharing. Never fails: every
// problem is logged (logger "UriUtils") and answered with false.
class UriUtils {
  public:
    UriUtils(std::shared_ptr<platform::UrlLauncher> launcher,
             std::shared_ptr<platform::ShareService> share);

    // Opens `uri` in an external application when the platform can; false
    // (and a warning) when it cannot or an error occurs.
    QCoro::Task<bool> tryLaunch(QUrl uri) const;

    // Shares the file; on this platform the same as `tryShareFile`.
    QCoro::Task<bool> tryShareOrLaunchFile(QUrl uri) const;

    // Offers the file at `uri`'s path as the only item to the share facility;
    // true only when the offer succeeded.
    QCoro::Task<bool> tryShareFile(QUrl uri) const;

  private:
    std::shared_ptr<platform::UrlLauncher> launcher_;
    std::shared_ptr<platform::ShareService> share_;
};

}  // namespace velqor
