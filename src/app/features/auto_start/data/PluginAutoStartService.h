#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <tl/expected.hpp>

#include "core/error/AnyError.h"
#include "features/auto_start/model/AutoStartStatus.h"
#include "platform/channel/MethodChannel.h"

namespace velqor {

// Launch at login through the host's "launch_at_startup" channel. The
// application's name and executable path are kept for the record; on Linux
// the host registers the running application itself. Every operation answers
// the status read from the host, or the channel's failure.
class PluginAutoStartService {
  public:
    using Result = tl::expected<AutoStartStatus, AnyError>;

    // Without a messenger every call fails.
    PluginAutoStartService(platform::BinaryMessenger* messenger, QString appName, QString appPath);

    const QString& appName() const { return appName_; }
    const QString& appPath() const { return appPath_; }

    // Asks whether launch at login is on; an answer that is not a boolean fails.
    QCoro::Task<Result> read();
    // Switches it on when it is off, then reads it back.
    QCoro::Task<Result> enable();
    // Switches it off when it is on, then reads it back.
    QCoro::Task<Result> disable();

  private:
    QCoro::Task<Result> switchTo(bool enabled);
    QCoro::Task<tl::expected<platform::EncodableValue, AnyError>> call(
        std::string method, platform::EncodableValue arguments);

    std::shared_ptr<platform::MethodChannel> channel_;
    bool hasMessenger_;
    QString appName_;
    QString appPath_;
};

}  // namespace velqor
