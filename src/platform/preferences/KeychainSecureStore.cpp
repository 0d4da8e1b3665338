/*
 * Runs each operation as one QtKeychain job: set it up, start it, await its end, then turn its
 * error code into an answer. The coroutine's frame owns the job until the result has been read. A
 * missing entry is no error for a read or a removal, but any error fails a write.
 */
#include "platform/preferences/KeychainSecureStore.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>
#include <memory>

namespace velqor::platform {

namespace {

// The coroutine can be resumed from within the job's own finished signal. Deleting the job at once
// would destroy the sender during its signal, so the deletion is left to the event loop.
void deleteJobLater(QKeychain::Job* job) {
    job->deleteLater();
}

// A job deleted later. The deleter is a plain function: the coroutines below
// keep the job in their frames, where a type of this anonymous namespace
// makes g++ warn (-Wsubobject-linkage).
template <typename JobType>
using JobPtr = std::unique_ptr<JobType, void (*)(QKeychain::Job*)>;

template <typename JobType>
JobPtr<JobType> makeJob(const QString& service, const QString& key) {
    JobPtr<JobType> job(new JobType(service), &deleteJobLater);
    // A QtKeychain job deletes itself after finishing by default, which would clash with the
    // owning pointer and could free the job before its result is read.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it to finish.
QCoro::Task<void> run(QKeychain::Job* job) {
    // A job that finishes inside start() has already sent its signal, and awaiting it afterwards
    // would wait forever; the flag catches that case. The lambda shares ownership of the flag, so
    // it stays valid for as long as the connection exists.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
    job->start();
    if (!*finished) {
        co_await qCoro(job, &QKeychain::Job::finished);
    }
}

QString describe(const QKeychain::Job& job) {
    return QStringLiteral("keychain error %1: %2")
        .arg(static_cast<int>(job.error()))
        .arg(job.errorString());
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<tl::expected<std::optional<QString>, QString>> KeychainSecureStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::optional<QString>{};
    }
    if (job->error() != QKeychain::NoError) {
        co_return tl::unexpected(describe(*job));
    }
    co_return std::optional<QString>{job->textData()};
}

QCoro::Task<SecureStore::Result> KeychainSecureStore::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        co_return tl::unexpected(describe(*job));
    }
    co_return Result{};
}

QCoro::Task<SecureStore::Result> KeychainSecureStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        co_return tl::unexpected(describe(*job));
    }
    co_return Result{};
}

}  // namespace velqor::platform
