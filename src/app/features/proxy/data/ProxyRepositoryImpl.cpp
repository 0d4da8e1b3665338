/*
 * Reaches the core through one shared service object. The two watch methods wrap a core stream so
 * that an error on it is logged and turned into a failure value. The two commands run a small
 * coroutine that awaits the core's reply, and an exception thrown on the way is mapped by the same
 * function that serves the streams.
 */
#include "features/proxy/data/ProxyRepositoryImpl.h"

#include "core/utils/ExceptionHandler.h"
#include "core/utils/StreamExceptionHandler.h"
#include "tavrincore/TavrinCoreService.h"

namespace velqor {

namespace {

// Shared by both paths: the stream handler calls it after logging, while the commands pass it by
// address and log nothing here.
ProxyFailure unexpected(const AnyError& error, const QString& stackTrace) {
    return ProxyUnexpectedFailure{UnexpectedFailure::caught(error, stackTrace)};
}

// A core command's failure text as the unexpected failure.
Result<void, ProxyFailure> fromCommand(const Result<void, QString>& outcome) {
    if (!outcome) {
        return tl::unexpected(ProxyFailure(ProxyUnexpectedFailure{
            {AnyError::of(ErrorKind::other, outcome.error()), std::nullopt}}));
    }
    // An empty result is success; the core's reply carries no value to pass on.
    return {};
}

// A free coroutine with by-value parameters keeps the service pointer and both tags in its own
// frame. Were the wrapping lambda itself the coroutine, its captures would live in the lambda
// object and could be gone after a suspension.
QCoro::Task<Result<void, ProxyFailure>> select(std::shared_ptr<TavrinCoreService> core,
                                               QString groupTag, QString outboundTag) {
    const auto outcome = co_await core->selectOutbound(groupTag, outboundTag);
    co_return fromCommand(outcome);
}

QCoro::Task<Result<void, ProxyFailure>> test(std::shared_ptr<TavrinCoreService> core,
                                             QString groupTag) {
    const auto outcome = co_await core->urlTest(groupTag);
    co_return fromCommand(outcome);
}

// The stream error handler: logs `message` and makes the unexpected failure.
auto loggingUnexpected(QString message) {
    // The text is captured by copy because the handler is called long after this function has
    // returned.
    return [message](const AnyError& error, const QString& stackTrace) -> ProxyFailure {
        ProxyRepositoryImpl::logger().error(message, error, stackTrace);
        return unexpected(error, stackTrace);
    };
}

}  // namespace

ProxyRepositoryImpl::ProxyRepositoryImpl(std::shared_ptr<TavrinCoreService> core)
    : core_(std::move(core)) {}

StreamPtr<ProxyRepository::GroupResult> ProxyRepositoryImpl::watchProxies() {
    return StreamExceptionHandler::handleExceptions(
        core_->watchGroup(), loggingUnexpected(QStringLiteral("error watching proxies")));
}

StreamPtr<ProxyRepository::GroupListResult> ProxyRepositoryImpl::watchActiveProxies() {
    return StreamExceptionHandler::handleExceptions(
        core_->watchActiveGroups(),
        loggingUnexpected(QStringLiteral("error watching active proxies")));
}

QCoro::Task<Result<void, ProxyFailure>> ProxyRepositoryImpl::selectProxy(QString groupTag,
                                                                         QString outboundTag) {
    auto run = ExceptionHandler::exceptionHandler(
        [core = core_, groupTag, outboundTag] { return select(core, groupTag, outboundTag); },
        &unexpected);
    // The wrapped call stays a local of this coroutine, so it and its captures last until the
    // awaited command ends.
    co_return co_await run();
}

QCoro::Task<Result<void, ProxyFailure>> ProxyRepositoryImpl::urlTest(QString groupTag) {
    auto run = ExceptionHandler::exceptionHandler(
        [core = core_, groupTag] { return test(core, groupTag); }, &unexpected);
    co_return co_await run();
}

}  // namespace velqor
