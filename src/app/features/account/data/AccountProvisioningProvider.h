/*
 * Connects the account session's calls to the objects in the provider container. Building the
 * table only stores lambdas; the client, the repository or the rows are looked up when a call is
 * made, so creating the table does not wait for any of them. Calls that go to the repository share
 * onRepository, which waits until it is there, while the lookups by address and by age go straight
 * to the rows. Apart from nowMs, which needs only the system clock, the calls require the
 * container to be alive when they are made.
 */
#pragma once

#include <QDateTime>
#include <QPointer>
#include <memory>

#include "core/async/Completer.h"
#include "core/error/AnyErrorException.h"
#include "core/state/Provider.h"
#include "features/account/data/AccountProvisioning.h"
#include "features/account/data/WorkerApiProvider.h"
#include "features/profile/data/ProfileDataSourceProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"

namespace velqor {

namespace account_provisioning {

using Outcome = QCoro::Task<Result<void, ProfileFailure>>;

// What the client throws passes through the await to the caller unchanged.
inline QCoro::Task<SessionState> startSession(QPointer<ProviderContainer> container) {
    auto api = container->read(workerApiProvider);
    co_return co_await api->startSession();
}

// Calls one repository operation once the repository is there.
template <class Operation>
QCoro::Task<Result<void, ProfileFailure>> onRepository(QPointer<ProviderContainer> container,
                                                       Operation operation) {
    // A call made before the repository is built waits here instead of failing.
    auto repository = co_await container->future(profileRepositoryProvider);
    // `operation` was taken by value and lives in the coroutine frame, since the caller's lambda
    // may be gone after the wait. It returns a callable, and the second pair of parentheses calls
    // that to get what is awaited. The frame keeps `repository` until then, so the reference stays
    // good.
    co_return co_await operation (*repository)();
}

// Keeps three outcomes apart: a stored row gives its id, no row gives nullopt, and a failed query
// throws. The return type has no room for an error, and nullopt would pass a failed query off as a
// missing profile.
inline QCoro::Task<std::optional<QString>> idByUrl(QPointer<ProviderContainer> container,
                                                   QString url) {
    auto rows = container->read(profileDataSourceProvider);
    const auto found = co_await rows->getByUrl(std::move(url));
    if (!found) {
        throw AnyErrorException(AnyError::of(ErrorKind::other, found.error().toString()));
    }
    // The first dereference opens the query result, the second the row inside it, which may be
    // absent.
    co_return *found ? std::optional<QString>((*found)->id) : std::nullopt;
}

// The ids of the first list the rows' watch delivers, the last updated first.
inline QCoro::Task<QStringList> idsNewestFirst(QPointer<ProviderContainer> container) {
    auto rows = container->read(profileDataSourceProvider);
    // Turns a watch that can go on delivering into a single answer. Both callbacks capture
    // `first`, so either a list or an error ends the wait below.
    Completer<QStringList> first;
    auto stream = rows->watchAll(ProfilesSort::lastUpdate, SortMode::descending);
    // The named local keeps the subscription object in the frame until the await has finished.
    auto listening = stream->listen(
        [first](const std::vector<ProfileEntry>& entries) {
            QStringList ids;
            for (const auto& entry : entries) {
                ids << entry.id;
            }
            first.complete(std::move(ids));
        },
        [first](const AnyError& error) {
            // An error that comes before the first list is thrown from the await below; without
            // this the caller would go on waiting.
            first.completeError(AnyErrorException::toExceptionPtr(error));
        });
    co_return co_await first.future();
}

}  // namespace account_provisioning

// The account session's calls, on the account-service client, the profile
// repository and rows, and the system clock. Secret: the session it starts
// carries credentials.
inline const Provider<std::shared_ptr<AccountProvisioning>> accountProvisioningProvider{
    "accountProvisioningProvider",
    [](Ref ref) {
        namespace calls_ = account_provisioning;
        auto calls = std::make_shared<AccountProvisioning>();
        const QPointer<ProviderContainer> container(&ref.container());
        calls->startSession = [container] { return calls_::startSession(container); };
        calls->upsertRemote = [container](QString url) {
            // The inner lambda copies `url` because it runs only after the wait for the
            // repository, when the outer call has already returned.
            return calls_::onRepository(container, [url](ProfileRepository& profiles) {
                return profiles.upsertRemote(url);
            });
        };
        calls->setAsActive = [container](QString id) {
            return calls_::onRepository(
                container, [id](ProfileRepository& profiles) { return profiles.setAsActive(id); });
        };
        calls->addLocal = [container](QString content) {
            return calls_::onRepository(container, [content](ProfileRepository& profiles) {
                return profiles.addLocal(content);
            });
        };
        calls->removeProfile = [container](QString id) {
            return calls_::onRepository(container, [id](ProfileRepository& profiles) {
                return profiles.deleteById(id, false);
            });
        };
        calls->profileIdByUrl = [container](QString url) {
            return calls_::idByUrl(container, std::move(url));
        };
        calls->profileIdsNewestFirst = [container] { return calls_::idsNewestFirst(container); };
        calls->nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
        return calls;
    },
    {.secret = true}};

}  // namespace velqor
