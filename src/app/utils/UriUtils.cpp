/*
 * Opens addresses and shares files through two injected platform services, either of which may be
 * null. Each platform step runs inside guarded, which turns a thrown exception into an AnyError
 * value. The coroutines then log that value as a warning and answer false, so a missing service
 * and a failing one take the same path.
 */
#include "utils/UriUtils.h"

#include <exception>
#include <stdexcept>
#include <tl/expected.hpp>

#include "core/error/AnyError.h"
#include "core/logger/Logger.h"
#include "platform/launcher/UrlLauncher.h"
#include "platform/share/ShareService.h"

namespace velqor {

namespace {

const Logger& uriLog() {
    return Logger::named(QStringLiteral("UriUtils"));
}

AnyError errorOf(const QString& text) {
    AnyError error;
    error.kind = ErrorKind::other;
    error.text = text;
    return error;
}

// Runs one platform step; a thrown error becomes a value.
template <typename F>
auto guarded(F&& step) -> tl::expected<decltype(step()), AnyError> {
    try {
        return step();
    } catch (const std::exception& e) {
        return tl::unexpected(errorOf(QString::fromUtf8(e.what())));
    } catch (...) {
        // Catches thrown values that do not derive from std::exception, which carry no text to
        // report.
        return tl::unexpected(errorOf(QStringLiteral("unknown error")));
    }
}

}  // namespace

UriUtils::UriUtils(std::shared_ptr<platform::UrlLauncher> launcher,
                   std::shared_ptr<platform::ShareService> share)
    : launcher_(std::move(launcher)), share_(std::move(share)) {}

QCoro::Task<bool> UriUtils::tryLaunch(QUrl uri) const {
    const QString text = uri.toString();
    uriLog().debug(QStringLiteral("launching [%1]").arg(text));
    auto launcher = launcher_;
    // The step yields -1 when the platform cannot open the address, 0 when launch returned false
    // and 1 when it returned true; an exception lands in outcome.error() instead.
    const auto outcome = guarded([&]() -> int {
        // Thrown inside the step on purpose: guarded turns it into the same logged error as a
        // failure of the launcher itself.
        if (!launcher) {
            throw std::runtime_error("no address launcher");
        }
        if (!launcher->canLaunch(uri)) {
            return -1;
        }
        return launcher->launch(uri) ? 1 : 0;
    });
    if (!outcome) {
        uriLog().warning(QStringLiteral("error launching [%1]").arg(text), outcome.error(),
                         outcome.error().stackTrace);
        co_return false;
    }
    if (*outcome < 0) {
        uriLog().warning(QStringLiteral("can't launch [%1]").arg(text));
        co_return false;
    }
    co_return *outcome == 1;
}

QCoro::Task<bool> UriUtils::tryShareOrLaunchFile(QUrl uri) const {
    co_return co_await tryShareFile(std::move(uri));
}

QCoro::Task<bool> UriUtils::tryShareFile(QUrl uri) const {
    const QString text = uri.toString();
    uriLog().debug(QStringLiteral("sharing [%1]").arg(text));
    auto share = share_;
    const auto outcome = guarded([&]() {
        if (!share) {
            throw std::runtime_error("no share facility");
        }
        const QString path = uri.isLocalFile() ? uri.toLocalFile() : uri.path();
        return share->shareFiles({path});
    });
    if (!outcome) {
        uriLog().warning(QStringLiteral("error sharing file [%1]").arg(text), outcome.error(),
                         outcome.error().stackTrace);
        co_return false;
    }
    uriLog().debug(QStringLiteral("share result: ") + outcome->raw);
    // A share that ran without an exception but ended in another status also answers false.
    co_return outcome->status == platform::ShareStatus::success;
}

}  // namespace velqor
