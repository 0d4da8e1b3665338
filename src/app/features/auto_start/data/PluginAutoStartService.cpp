/*
 * Reads and switches launch at login over a method channel. read() and switchTo() both go through
 * call(), which awaits one reply and maps it to a value or an AnyError. A switch reads the status,
 * sends a change only when it differs and reads again, so the result is what the host reports and
 * not what was asked for.
 */
#include "features/auto_start/data/PluginAutoStartService.h"

#include "core/async/Completer.h"
#include "platform/host/HostContext.h"

namespace velqor {

namespace {
constexpr auto kIsEnabled = "launchAtStartupIsEnabled";
constexpr auto kSetEnabled = "launchAtStartupSetEnabled";

AnyError channelError(const QString& method, const QString& what) {
    return AnyError::of(ErrorKind::other,
                        QStringLiteral("launch_at_startup [%1]: %2").arg(method, what));
}
}  // namespace

// The channel object is created even for a null messenger; hasMessenger_ is what keeps call() from
// using it.
PluginAutoStartService::PluginAutoStartService(platform::BinaryMessenger* messenger,
                                               QString appName, QString appPath)
    : channel_(std::make_shared<platform::MethodChannel>(
          messenger, QString::fromLatin1(platform::kLaunchAtStartupChannel))),
      hasMessenger_(messenger != nullptr),
      appName_(std::move(appName)),
      appPath_(std::move(appPath)) {}

QCoro::Task<PluginAutoStartService::Result> PluginAutoStartService::read() {
    const auto answer = co_await call(kIsEnabled, platform::EncodableValue());
    if (!answer) {
        co_return tl::unexpected(answer.error());
    }
    const bool* enabled = answer->get<bool>();
    // A null pointer covers both an empty answer and one of another type; the error text tells
    // them apart.
    if (!enabled) {
        co_return tl::unexpected(channelError(
            QString::fromLatin1(kIsEnabled),
            answer->isNull() ? QStringLiteral("no answer") : QStringLiteral("not a boolean")));
    }
    AutoStartStatus status;
    status.enabled = *enabled;
    co_return status;
}

QCoro::Task<PluginAutoStartService::Result> PluginAutoStartService::enable() {
    return switchTo(true);
}

QCoro::Task<PluginAutoStartService::Result> PluginAutoStartService::disable() {
    return switchTo(false);
}

QCoro::Task<PluginAutoStartService::Result> PluginAutoStartService::switchTo(bool enabled) {
    const auto current = co_await read();
    // A failed first read ends the switch before any change is sent.
    if (!current) {
        co_return current;
    }
    // When the host already reports the wanted state, only the two reads are sent: enable() on an
    // enabled host writes nothing.
    if (current->enabled != enabled) {
        platform::EncodableMap arguments{
            {platform::EncodableValue("setEnabledValue"), platform::EncodableValue(enabled)}};
        const auto set = co_await call(kSetEnabled, platform::EncodableValue(arguments));
        // The value inside a successful reply is not looked at; the read below decides the
        // returned status.
        if (!set) {
            co_return tl::unexpected(set.error());
        }
    }
    co_return co_await read();
}

// Takes its parameters by value, so they stay in the coroutine frame while the reply is awaited.
QCoro::Task<tl::expected<platform::EncodableValue, AnyError>> PluginAutoStartService::call(
    std::string method, platform::EncodableValue arguments) {
    const auto name = QString::fromStdString(method);
    if (!hasMessenger_) {
        co_return tl::unexpected(channelError(name, QStringLiteral("no messenger")));
    }
    // Bridges the channel's callback to the coroutine: the lambda keeps its own copy of the
    // completer and completes it with the reply, which lets the co_await below continue.
    Completer<platform::MethodResponse> reply;
    // The channel lives as long as the call, even when this service goes first.
    auto channel = channel_;
    channel->invokeMethod(method, arguments,
                          [reply](platform::MethodResponse response) { reply.complete(response); });
    const auto response = co_await reply.future();
    if (const auto* success = std::get_if<platform::MethodSuccess>(&response)) {
        co_return success->value;
    }
    if (const auto* error = std::get_if<platform::MethodError>(&response)) {
        co_return tl::unexpected(channelError(
            name, QStringLiteral("%1 %2").arg(QString::fromStdString(error->code),
                                              QString::fromStdString(error->message))));
    }
    if (std::holds_alternative<platform::MethodNotImplemented>(response)) {
        co_return tl::unexpected(channelError(name, QStringLiteral("not implemented")));
    }
    // Reached when the response holds none of the three kinds tested above.
    co_return tl::unexpected(channelError(name, QStringLiteral("the reply could not be decoded")));
}

}  // namespace velqor
