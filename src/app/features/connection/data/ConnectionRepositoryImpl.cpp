/*
 * Runs the connection's operations as coroutines over a set of core functions and reports their
 * errors as ConnectionFailure. The public operations only pack their arguments and a shared
 * pointer to the repository into a deferred result; the run functions do the work once that result
 * is run. A connect passes through setup, options and start, while a reconnect applies the options
 * and restarts without setup. Between runs the repository remembers whether setup succeeded and
 * which options document was handed over last.
 */
#include "features/connection/data/ConnectionRepositoryImpl.h"

#include "core/async/MappedStream.h"
#include "core/error/StackTrace.h"
#include "core/model/Failures.h"
#include "core/utils/ExceptionHandler.h"
#include "tavrincore/TavrinCoreService.h"

namespace velqor {

namespace {

using Outcome = Result<void, ConnectionFailure>;

ConnectionFailure unexpected(const AnyError& error, const QString& stackTrace) {
    return UnexpectedConnectionFailure{UnexpectedFailure::caught(error, stackTrace)};
}

ConnectionFailure unexpectedText(const QString& text) {
    return UnexpectedConnectionFailure::ofText(text);
}

ConnectionFailure invalidOptions(const ConfigOptionFailure& failure) {
    return InvalidConfigOption{std::nullopt, failure};
}

// A thrown connection failure stays itself; anything else becomes unexpected.
ConnectionFailure fromThrown(const AnyError& error, const QString& stackTrace) {
    if (auto failure = Failures::fromAnyError<ConnectionFailure>(error)) {
        return *failure;
    }
    return unexpected(error, stackTrace);
}

}  // namespace

// Each closure holds the shared pointer, so the service lives at least as long as any copy of
// these functions.
ConnectionRepositoryImpl::Core ConnectionRepositoryImpl::Core::of(
    std::shared_ptr<TavrinCoreService> service) {
    Core core;
    core.setup = [service] { return service->setup(); };
    core.changeOptions = [service](QString json) {
        return service->changeOptions(std::move(json));
    };
    core.start = [service](QString path, bool disableMemoryLimit) {
        return service->start(std::move(path), disableMemoryLimit);
    };
    core.restart = [service](QString path, bool disableMemoryLimit) {
        return service->restart(std::move(path), disableMemoryLimit);
    };
    core.stop = [service] { return service->stop(); };
    core.watchStatus = [service] { return service->watchStatus(); };
    return core;
}

ConnectionRepositoryImpl::ConnectionRepositoryImpl(
    Core core, std::shared_ptr<const ConfigOptionRepository> options, ProfilePathResolver paths,
    Warp warp)
    : core_(std::move(core)),
      options_(std::move(options)),
      paths_(std::move(paths)),
      warp_(std::move(warp)) {}

DeferredResult<void, ConnectionFailure> ConnectionRepositoryImpl::setup() {
    // The deferred result owns the repository through self and can run after the caller has
    // dropped its own reference. shared_from_this requires that a shared_ptr already owns this
    // object.
    auto self = shared_from_this();
    return ExceptionHandler::exceptionHandler([self] { return runSetup(self); }, &unexpected);
}

DeferredResult<void, ConnectionFailure> ConnectionRepositoryImpl::applyConfigOption(
    ProfileEntity profile) {
    auto self = shared_from_this();
    // Not wrapped in exceptionHandler with `unexpected`, as setup is: runApply has its own
    // handler, which keeps a thrown ConnectionFailure as it is instead of turning it into an
    // unexpected one.
    return [self, profile] { return runApply(self, profile); };
}

DeferredResult<void, ConnectionFailure> ConnectionRepositoryImpl::connect(ProfileEntity profile,
                                                                          bool disableMemoryLimit) {
    auto self = shared_from_this();
    // The lambda is not a coroutine itself. It passes its captures on as arguments, so the
    // coroutine works on its own parameters and not on the lambda's members.
    return [self, profile, disableMemoryLimit] {
        return runConnect(self, profile, disableMemoryLimit);
    };
}

DeferredResult<void, ConnectionFailure> ConnectionRepositoryImpl::reconnect(
    ProfileEntity profile, bool disableMemoryLimit) {
    auto self = shared_from_this();
    return [self, profile, disableMemoryLimit] {
        return runReconnect(self, profile, disableMemoryLimit);
    };
}

DeferredResult<void, ConnectionFailure> ConnectionRepositoryImpl::disconnect() {
    auto self = shared_from_this();
    return ExceptionHandler::exceptionHandler([self] { return runDisconnect(self); }, &unexpected);
}

StreamPtr<ConnectionStatus> ConnectionRepositoryImpl::watchConnectionStatus() {
    return MappedStream<CoreStatus, ConnectionStatus>::of(core_.watchStatus(), &toConnectionStatus);
}

ConnectionStatus ConnectionRepositoryImpl::toConnectionStatus(const CoreStatus& status) {
    if (status.is<CoreStatus::Starting>()) {
        return ConnectionStatus::connecting();
    }
    if (status.is<CoreStatus::Started>()) {
        return ConnectionStatus::connected();
    }
    if (status.is<CoreStatus::Stopping>()) {
        return ConnectionStatus::disconnecting();
    }
    // Whatever is not starting, started or stopping counts as disconnected, and only this case
    // carries the core's alert.
    return ConnectionStatus::disconnected(status.getCoreAlert());
}

QCoro::Task<Outcome> ConnectionRepositoryImpl::runSetup(Self self) {
    // After one success later runs return at once, so each connect can ask for setup; a failure
    // leaves the flag off and the next run tries again.
    if (self->isSetUp_) {
        co_return Outcome();
    }
    logger().debug(QStringLiteral("setting up singbox"));
    const auto result = co_await self->core_.setup();
    if (!result) {
        co_return tl::unexpected(unexpectedText(result.error()));
    }
    self->isSetUp_ = true;
    co_return Outcome();
}

QCoro::Task<Outcome> ConnectionRepositoryImpl::runApply(Self self, ProfileEntity profile) {
    // Options that cannot be built end the run before the user is asked anything or the core is
    // called.
    auto document = self->options_->fullOptionsOverrided(profile.profileOverride());
    if (!document) {
        co_return tl::unexpected(invalidOptions(document.error()));
    }
    std::optional<AnyError> caught;
    try {
        // Awaiting inside the try brings exceptions thrown after a suspension to this handler too.
        co_return co_await runApplyGuarded(self, std::move(*document), profile.profileOverride());
    } catch (...) {
        caught = AnyError::fromCurrentException();
    }
    co_return tl::unexpected(fromThrown(*caught, StackTrace::of(*caught)));
}

QCoro::Task<Outcome> ConnectionRepositoryImpl::runApplyGuarded(
    Self self, SingboxConfigOption document, std::optional<QString> profileOverride) {
    const bool consent = self->warp_.consentGiven();
    const bool warpWanted = document.warp.enable || document.warp2.enable;
    // The terms appear if either WARP entry is enabled and consent is missing. With warp off,
    // warp2 on and no consent they are shown; with consent given, the document goes on as first
    // built.
    if (warpWanted && !consent) {
        const bool agreed = co_await self->warp_.showTerms();
        if (!agreed) {
            // Declining leaves before the document is recorded or sent, so appliedConfigOption_
            // keeps its former value.
            co_return tl::unexpected(ConnectionFailure(MissingWarpLicense{}));
        }
        co_await self->warp_.agree();
        // The document above was built before the credentials existed.
        auto rebuilt = self->options_->fullOptionsOverrided(profileOverride);
        if (!rebuilt) {
            co_return tl::unexpected(invalidOptions(rebuilt.error()));
        }
        document = std::move(*rebuilt);
    }
    // Recorded before the core answers, so it also holds a document the core refused. The refusal
    // is dropped below, but an exception still ends the run through runApply.
    self->appliedConfigOption_ = document;
    // A refusal of the core does not stop the connect.
    co_await self->core_.changeOptions(document.toJsonText());
    co_return Outcome();
}

QCoro::Task<Outcome> ConnectionRepositoryImpl::runConnect(Self self, ProfileEntity profile,
                                                          bool disableMemoryLimit) {
    // The first parentheses create the deferred result and the second run it, which keeps the
    // exception mapping that a direct runSetup call would miss.
    const auto setUp = co_await self->setup()();
    if (!setUp) {
        co_return setUp;
    }
    const auto applied = co_await runApply(self, profile);
    if (!applied) {
        co_return applied;
    }
    // The result of start is passed on unchanged, whereas restart and stop report a text that has
    // to be wrapped as a failure.
    co_return co_await self->core_.start(self->paths_.file(profile.id()), disableMemoryLimit);
}

QCoro::Task<Outcome> ConnectionRepositoryImpl::runReconnect(Self self, ProfileEntity profile,
                                                            bool disableMemoryLimit) {
    // The options are applied anew before the restart, so changed settings and the profile's
    // override are handed over first; a failure here leaves the core without a restart.
    const auto applied = co_await runApply(self, profile);
    if (!applied) {
        co_return applied;
    }
    const auto restarted =
        co_await self->core_.restart(self->paths_.file(profile.id()), disableMemoryLimit);
    if (!restarted) {
        co_return tl::unexpected(unexpectedText(restarted.error()));
    }
    co_return Outcome();
}

QCoro::Task<Outcome> ConnectionRepositoryImpl::runDisconnect(Self self) {
    // Stopping does not clear the recorded options or the setup flag, so a later connect skips
    // setup.
    const auto stopped = co_await self->core_.stop();
    if (!stopped) {
        co_return tl::unexpected(unexpectedText(stopped.error()));
    }
    co_return Outcome();
}

}  // namespace velqor
