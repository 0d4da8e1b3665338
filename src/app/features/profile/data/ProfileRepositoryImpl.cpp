/*
 * Runs each profile change as a chain: fill a uniquely named work file, parse it into a row, let
 * the core validate it into the profile file, then store the row. The deferred operations capture
 * their arguments, and where needed a shared pointer to the repository; the static coroutines do
 * the work once the result is run. Core and Parser are bundles of callables over the services, so
 * the chain depends on functions and not on those classes. Failures pass as values from step to
 * step, and scope guards remove the work file on each way out.
 */
#include "features/profile/data/ProfileRepositoryImpl.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>
#include <chrono>
#include <filesystem>
#include <functional>
#include <system_error>

#include "core/error/StackTrace.h"
#include "core/model/Failures.h"
#include "core/utils/ExceptionHandler.h"
#include "core/utils/StreamExceptionHandler.h"
#include "features/profile/data/PrivateFiles.h"
#include "features/profile/data/ProfileEntryMapper.h"
#include "features/profile/data/ProfileParser.h"
#include "tavrincore/TavrinCoreService.h"

namespace velqor {

namespace profilerepository {

using Done = Result<void, ProfileFailure>;

// Builds only the failure value; a caller still has to pass it through tl::make_unexpected to make
// it the error side of a Result.
ProfileFailure unexpected(const AnyError& error, const QString& stackTrace = {}) {
    return ProfileUnexpectedFailure{UnexpectedFailure::caught(error, stackTrace)};
}

// Gives plain text from Qt, std::error_code, the core or the storage the error type that
// `unexpected` and the logger take.
AnyError errorOfText(const QString& text) {
    return AnyError::of(ErrorKind::other, text);
}

// The trace is taken here, so it shows where the repository met the storage error rather than
// where the storage raised it.
ProfileFailure unexpectedDb(const DbError& error) {
    return unexpected(errorOfText(error.toString()), StackTrace::current());
}

// A failure of a step, kept as the error of an unexpected failure.
ProfileFailure wrapped(const ProfileFailure& failure) {
    // runAddLocal uses this, so a configuration the core rejects reaches its caller as an
    // unexpected failure, with the original failure kept as the inner error.
    return unexpected(Failures::toAnyError(failure), StackTrace::current());
}

// Keeps only the message; the numeric code and its category are dropped.
AnyError errorOf(const std::error_code& code) {
    return errorOfText(QString::fromStdString(code.message()));
}

// encodeName gives the bytes Qt itself uses for file names, so std::filesystem and QFile address
// the same file. decodeName is the way back when directory entries are read.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A fresh profile id: a version-4 UUID in lower case, without braces.
QString newProfileId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Writes `content` to the new work file `path`, readable by its owner only.
tl::expected<void, AnyError> writeWorkFile(const QString& path, const QString& content) {
    QFile file(path);
    // NewOnly makes the open fail when the name already exists, so nothing present is overwritten.
    // The permissions are given at creation, which leaves no moment in which the file exists with
    // a wider mode.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return tl::make_unexpected(
            errorOfText(QStringLiteral("could not create %1: %2").arg(path, file.errorString())));
    }
    const QByteArray bytes = content.toUtf8();
    // The count is compared in bytes, not characters: "é" is one QChar but two bytes in UTF-8.
    // Flushing here brings out an error, such as a full disk, that close() could not return.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return tl::make_unexpected(
            errorOfText(QStringLiteral("could not write %1: %2").arg(path, file.errorString())));
    }
    file.close();
    return {};
}

// The path is taken by value because the coroutine's frame has to own what it uses after the
// caller has moved on.
QCoro::Task<Result<QString, ProfileFailure>> readProfileFile(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return tl::make_unexpected(unexpected(
            errorOfText(QStringLiteral("could not read %1: %2").arg(path, file.errorString())),
            StackTrace::current()));
    }
    // Reading one byte past the limit tells a full file from one that is too large. With a limit
    // of 10, a file of 10 bytes gives 10 and passes, while one of 11 or 5000 bytes gives 11 and is
    // refused, so memory use stays bounded whatever the size on disk.
    const QByteArray bytes = file.read(ProfileRepositoryImpl::kMaxProfileFileBytes + 1);
    if (bytes.size() > ProfileRepositoryImpl::kMaxProfileFileBytes) {
        co_return tl::make_unexpected(
            unexpected(errorOfText(QStringLiteral("%1 is larger than %2 bytes")
                                       .arg(path)
                                       .arg(ProfileRepositoryImpl::kMaxProfileFileBytes)),
                       StackTrace::current()));
    }
    // Malformed UTF-8 does not fail here: Qt puts replacement characters in its place, so the text
    // can differ from the bytes on disk.
    co_return QString::fromUtf8(bytes);
}

// Turns a result that is already known into a task, so that parser calls which finish at once fit
// the same awaitable signature as those that download.
QCoro::Task<Result<ProfileEntriesCompanion, ProfileFailure>> answerParsed(
    Result<ProfileEntriesCompanion, ProfileFailure> parsed) {
    co_return parsed;
}

// Two kinds of absence become one: a field not set in the companion and a field set to null both
// give nullopt.
std::optional<QString> profileOverrideOf(const ProfileEntriesCompanion& entry) {
    return entry.profileOverride.present() ? entry.profileOverride.value() : std::nullopt;
}

// No row is a success holding nullopt, a row that maps is a success holding the profile, and a row
// that does not map is a failure. Callers therefore test the Result first and the optional inside
// it second.
Result<std::optional<ProfileEntity>, ProfileFailure> mapRow(
    const std::optional<ProfileEntry>& row) {
    if (!row) {
        return std::optional<ProfileEntity>();
    }
    auto profile = ProfileEntryMapper::toEntity(*row);
    if (!profile) {
        return tl::make_unexpected(unexpected(profile.error(), StackTrace::current()));
    }
    return std::optional<ProfileEntity>(std::move(*profile));
}

// The scope guards the coroutines below keep: of a std::function, since a
// lambda's own type in a coroutine's frame makes g++ warn (-Wsubobject-linkage).
using Guard = QScopeGuard<std::function<void()>>;

}  // namespace profilerepository

using namespace profilerepository;

// Each callable holds its own shared pointer, so the service lives as long as a copy of one of
// them does.
ProfileRepositoryImpl::Core ProfileRepositoryImpl::Core::of(
    std::shared_ptr<TavrinCoreService> service) {
    Core core;
    core.changeOptions = [service](QString json) {
        return service->changeOptions(std::move(json));
    };
    core.validateConfigByPath = [service](QString path, QString tempPath) {
        return service->validateConfigByPath(std::move(path), std::move(tempPath));
    };
    core.generateFullConfigByPath = [service](QString path) {
        return service->generateFullConfigByPath(std::move(path));
    };
    return core;
}

// The calls that need the parser share its ownership in the same way as Core::of does with the
// service.
ProfileRepositoryImpl::Parser ProfileRepositoryImpl::Parser::of(
    std::shared_ptr<ProfileParser> parser) {
    Parser calls;
    calls.addLocal = [parser](QString content, QString id, QString workFile) {
        return parser->addLocal(std::move(content), std::move(id), std::move(workFile));
    };
    calls.addRemote = [parser](std::optional<CancellationToken> cancelToken, QString id,
                               QString workFile, QString url,
                               std::optional<UserOverride> userOverride) {
        return parser->addRemote(std::move(cancelToken), std::move(id), std::move(workFile),
                                 std::move(url), std::move(userOverride));
    };
    calls.updateRemote = [parser](std::optional<CancellationToken> cancelToken,
                                  ProfileEntity profile, QString workFile) -> Outcome {
        // The parser wants the remote part of the profile. Where remote() is null there is nothing
        // to download from, so the answer is "not found", given before the dereference below.
        if (profile.remote() == nullptr) {
            return answerParsed(tl::make_unexpected(ProfileFailure(ProfileNotFoundFailure{})));
        }
        return parser->updateRemote(std::move(cancelToken), *profile.remote(), std::move(workFile));
    };
    // Captures no parser, since this is a static function. The parsing is complete by the time
    // answerParsed receives its result, so awaiting the task adds no work.
    calls.offlineUpdate = [](ProfileEntity profile, QString workFile) {
        return answerParsed(ProfileParser::offlineUpdate(profile, workFile));
    };
    return calls;
}

// The object has to be owned by a shared_ptr before the operations are used, because most of them
// call shared_from_this, which throws std::bad_weak_ptr otherwise.
ProfileRepositoryImpl::ProfileRepositoryImpl(std::shared_ptr<ProfileDataSource> dataSource,
                                             ProfilePathResolver paths, Core core,
                                             std::shared_ptr<const ConfigOptionRepository> options,
                                             Parser parser)
    : dataSource_(std::move(dataSource)),
      paths_(std::move(paths)),
      core_(std::move(core)),
      options_(std::move(options)),
      parser_(std::move(parser)) {}

// The shared pointer is taken when the operation is built, not when it runs, so the repository
// outlives a result that is kept and run later. The second callback turns an exception thrown
// during the run into a failure value.
DeferredResult<void, ProfileFailure> ProfileRepositoryImpl::init() {
    auto self = shared_from_this();
    return ExceptionHandler::exceptionHandler(
        [self] { return runInit(self); },
        [](const AnyError& error, const QString& trace) { return unexpected(error, trace); });
}

StreamPtr<Result<std::vector<ProfileEntity>, ProfileFailure>> ProfileRepositoryImpl::watchAll(
    ProfilesSort sort, SortMode sortMode) {
    // Mapped by the storage (on the database worker); a row that does not
    // map arrives as an error like any other.
    return StreamExceptionHandler::handleExceptions(
        dataSource_->watchAllProfiles(sort, sortMode),
        [](const AnyError& error, const QString& trace) { return unexpected(error, trace); });
}

DeferredResult<std::optional<ProfileEntity>, ProfileFailure> ProfileRepositoryImpl::getById(
    QString id) {
    auto self = shared_from_this();
    return ExceptionHandler::exceptionHandler(
        [self, id] { return runGetById(self, id); },
        [](const AnyError& error, const QString& trace) { return unexpected(error, trace); });
}

// Only the path is captured, so this result does not keep the repository alive. The path is fixed
// now, but the file is opened at each run, and a missing file gives an unexpected failure.
DeferredResult<QString, ProfileFailure> ProfileRepositoryImpl::getRawConfig(QString id) {
    const QString path = paths_.file(id);
    return [path] { return readProfileFile(path); };
}

DeferredResult<QString, ProfileFailure> ProfileRepositoryImpl::generateConfig(QString id) {
    auto self = shared_from_this();
    // An error the core call raises is left to reach the caller.
    return [self, id] { return runGenerateConfig(self, id); };
}

// runAddLocal catches exceptions from its steps itself, so no exception handler is wrapped around
// it here, unlike in init or deleteById.
DeferredResult<void, ProfileFailure> ProfileRepositoryImpl::addLocal(QString content) {
    auto self = shared_from_this();
    return [self, content] { return runAddLocal(self, content); };
}

DeferredResult<void, ProfileFailure> ProfileRepositoryImpl::upsertRemote(
    QString url, std::optional<UserOverride> userOverride,
    std::optional<CancellationToken> cancelToken) {
    auto self = shared_from_this();
    // The captured values are copied into each call, so a second run starts from the same
    // arguments even though the first one used up its copies.
    return [self, url, userOverride, cancelToken] {
        return runUpsertRemote(self, url, userOverride, cancelToken);
    };
}

DeferredResult<void, ProfileFailure> ProfileRepositoryImpl::offlineUpdate(ProfileEntity profile,
                                                                          QString content) {
    auto self = shared_from_this();
    return [self, profile, content] { return runOfflineUpdate(self, profile, content); };
}

DeferredResult<void, ProfileFailure> ProfileRepositoryImpl::setAsActive(QString id) {
    auto self = shared_from_this();
    return ExceptionHandler::exceptionHandler(
        [self, id] { return runSetAsActive(self, id); },
        [](const AnyError& error, const QString& trace) { return unexpected(error, trace); });
}

DeferredResult<void, ProfileFailure> ProfileRepositoryImpl::deleteById(QString id, bool wasActive) {
    auto self = shared_from_this();
    return ExceptionHandler::exceptionHandler(
        [self, id, wasActive] { return runDeleteById(self, id, wasActive); },
        [](const AnyError& error, const QString& trace) { return unexpected(error, trace); });
}

// Offers the validation step by itself: no row is read or written, and no work file is created or
// removed, so the caller answers for `tempPath`.
DeferredResult<void, ProfileFailure> ProfileRepositoryImpl::validateConfig(
    QString path, QString tempPath, std::optional<QString> profileOverride) {
    auto self = shared_from_this();
    return [self, path, tempPath, profileOverride] {
        return runValidate(self, path, tempPath, profileOverride);
    };
}

// A directory that is already there is swept and tightened, and trouble with either is logged
// while init still succeeds. Only a failure to create a missing directory is returned to the
// caller.
QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::runInit(Self self) {
    const QString directory = self->paths_.directory();
    const QFileInfo info(directory);
    // exists() follows links, so a link whose target is gone counts as missing. The second test
    // keeps such a link out of the branch that creates the directory.
    if (info.exists() || info.isSymLink()) {
        self->sweepTempFiles();
        // A linked directory is swept like a real one, but the mode of its target is left as it
        // is.
        if (info.isDir() && !info.isSymLink()) {
            // Tightens a directory made before it was kept private.
            if (const auto kept = PrivateFiles::ensureDirectory(directory); !kept) {
                logger().debug(QStringLiteral("could not restrict the configs directory"),
                               errorOfText(kept.error()));
            }
        }
        co_return Done();
    }
    if (const auto made = PrivateFiles::ensureDirectory(directory); !made) {
        co_return tl::make_unexpected(unexpected(errorOfText(made.error()), StackTrace::current()));
    }
    co_return Done();
}

// One pass does two jobs: it narrows the mode of the regular files, profile files included, and
// deletes the work files that are old enough. Subdirectories and links are passed over.
void ProfileRepositoryImpl::sweepTempFiles() const {
    namespace fs = std::filesystem;
    // The age test spares work files that a running operation may still need. With an age of 60
    // seconds and the clock at 1000, the threshold is 940: a file modified at 930 goes, one at 940
    // or 950 stays. It uses the file clock because last_write_time returns time points of that
    // clock.
    const auto threshold =
        fs::file_time_type::clock::now() - std::chrono::seconds(kStaleWorkFileSeconds);
    std::error_code error;
    fs::directory_iterator entries(fsPath(paths_.directory()), error);
    // The error_code forms keep the loop from throwing, where a plain ++ could. A failed increment
    // sets `error`, which ends the loop and is logged below.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        // symlink_status describes the link and not its target, so a link fails the regular-file
        // test and neither the mode change nor the deletion acts through it.
        const auto status = entry.symlink_status(error);
        if (error) {
            break;
        }
        if (!fs::is_regular_file(status)) {
            continue;
        }
        // Files from before every file here was kept private.
        if ((status.permissions() & (fs::perms::group_all | fs::perms::others_all)) !=
            fs::perms::none) {
            std::error_code ignored;
            // `replace` sets exactly read and write for the owner, so 0644 and 0755 both become
            // 0600. A file at 0700 has no group or other bits and does not get here. A failure has
            // its own error_code so that it does not stop the sweep.
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ignored);
        }
        const QString name = QFile::decodeName(entry.path().filename().string().c_str());
        // This looks anywhere in the name, so `a.tmp.json.x` counts as a work file too, while a
        // stored `a.json` does not.
        if (!name.contains(QStringLiteral(".tmp.json"))) {
            continue;
        }
        const auto modified = entry.last_write_time(error);
        if (error) {
            break;
        }
        if (modified < threshold) {
            deleteTempFile(QFile::decodeName(entry.path().string().c_str()));
        }
    }
    // An error ends the sweep early, and the remaining entries wait for the next init. Failed
    // deletions do not show up here, since deleteTempFile logs its own.
    if (error) {
        logger().debug(QStringLiteral("could not sweep temp files"), errorOf(error));
    }
}

// Unlike sweepTempFiles this has no age test and changes no modes: a work file that an operation
// is still using is deleted along with the stale ones.
void ProfileRepositoryImpl::removeWorkFiles(const QString& directory) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(fsPath(directory), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        const auto status = entry.symlink_status(error);
        if (error) {
            break;
        }
        const QString name = QFile::decodeName(entry.path().filename().string().c_str());
        if (fs::is_regular_file(status) && name.contains(QStringLiteral(".tmp.json"))) {
            deleteTempFile(QFile::decodeName(entry.path().string().c_str()));
        }
    }
    // A directory that does not exist has no work files to remove, so that case passes without a
    // log entry.
    if (error && error != std::errc::no_such_file_or_directory) {
        logger().debug(QStringLiteral("could not remove work files"), errorOf(error));
    }
}

// Removing a file that is not there is no error for std::filesystem::remove, so a guard can call
// this whether or not its file was ever created. Other errors are only logged, which leaves the
// result of the operation being cleaned up unchanged.
void ProfileRepositoryImpl::deleteTempFile(const QString& path) {
    std::error_code error;
    std::filesystem::remove(fsPath(path), error);
    if (error) {
        logger().debug(QStringLiteral("could not delete temp file %1").arg(path), errorOf(error));
    }
}

QCoro::Task<Result<std::optional<ProfileEntity>, ProfileFailure>> ProfileRepositoryImpl::runGetById(
    Self self, QString id) {
    const auto row = co_await self->dataSource_->getById(id);
    if (!row) {
        co_return tl::make_unexpected(unexpectedDb(row.error()));
    }
    co_return mapRow(*row);
}

// Unlike runValidate, this sends the core no options first; it passes only the path of the stored
// file. The core's error text becomes an unexpected failure.
QCoro::Task<Result<QString, ProfileFailure>> ProfileRepositoryImpl::runGenerateConfig(Self self,
                                                                                      QString id) {
    auto generated = co_await self->core_.generateFullConfigByPath(self->paths_.file(id));
    if (!generated) {
        co_return tl::make_unexpected(
            unexpected(errorOfText(generated.error()), StackTrace::current()));
    }
    co_return std::move(*generated);
}

// The steps depend on their order: the options, with the profile's override applied, go to the
// core first, because validateConfigByPath is given nothing but the two paths. The first step that
// fails ends the chain.
QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::runValidate(
    Self self, QString path, QString tempPath, std::optional<QString> profileOverride) {
    auto document = self->options_->fullOptionsOverrided(profileOverride);
    if (!document) {
        // The two fields tell the sources apart: the first carries a text from the core, the
        // second an error from building the options. Each failure in this method fills one and
        // leaves the other empty.
        co_return tl::make_unexpected(
            ProfileFailure(ProfileInvalidConfigFailure{std::nullopt, document.error()}));
    }
    const auto changed = co_await self->core_.changeOptions(document->toJsonText());
    if (!changed) {
        co_return tl::make_unexpected(
            ProfileFailure(ProfileInvalidConfigFailure{changed.error(), std::nullopt}));
    }
    const auto validated = co_await self->core_.validateConfigByPath(path, tempPath);
    if (!validated) {
        co_return tl::make_unexpected(
            ProfileFailure(ProfileInvalidConfigFailure{validated.error(), std::nullopt}));
    }
    // The core writes with the process's default mode; the file holds secrets.
    if (const auto restricted = PrivateFiles::restrictFile(path); !restricted) {
        // By now the core has accepted the configuration, so a failed restriction is logged and
        // validation still counts as a success.
        logger().warning(QStringLiteral("could not restrict the profile file"),
                         errorOfText(restricted.error()));
    }
    co_return Done();
}

// The last steps for a profile that has no row yet. It takes the parse result unopened, so a
// failed parse passes straight through before the core is called, and callers need no check of
// their own.
QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::validateAndInsert(
    Self self, QString id, QString tempPath,
    Result<ProfileEntriesCompanion, ProfileFailure> parsed) {
    if (!parsed) {
        co_return tl::make_unexpected(parsed.error());
    }
    const QString path = self->paths_.file(id);
    // No row names a new id until the insert succeeds: a profile file the core
    // wrote for it would otherwise stay for ever.
    bool stored = false;
    // `stored` is declared before the guard, so it is still alive when the guard reads it: locals
    // are destroyed in reverse order. The guard also covers an exception from the core or from the
    // insert.
    const Guard orphan([&stored, path] {
        if (!stored) {
            deleteTempFile(path);
        }
    });
    const auto valid = co_await runValidate(self, path, tempPath, profileOverrideOf(*parsed));
    if (!valid) {
        co_return valid;
    }
    const auto inserted = co_await self->dataSource_->insert(*parsed);
    if (!inserted) {
        co_return tl::make_unexpected(unexpectedDb(inserted.error()));
    }
    // From here on the guard leaves the profile file alone, because a row now belongs to it.
    stored = true;
    co_return Done();
}

// The counterpart of validateAndInsert for a stored profile. It has no guard on the profile file:
// the path belongs to an existing row, and deleting it after a failure would take away that
// profile's configuration.
QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::validateAndEdit(
    Self self, QString id, QString tempPath,
    Result<ProfileEntriesCompanion, ProfileFailure> parsed) {
    if (!parsed) {
        co_return tl::make_unexpected(parsed.error());
    }
    const auto valid =
        co_await runValidate(self, self->paths_.file(id), tempPath, profileOverrideOf(*parsed));
    if (!valid) {
        co_return valid;
    }
    const auto edited = co_await self->dataSource_->edit(id, *parsed);
    if (!edited) {
        co_return tl::make_unexpected(unexpectedDb(edited.error()));
    }
    co_return Done();
}

QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::runAddLocal(Self self,
                                                                            QString content) {
    const QString id = newProfileId();
    const QString tempPath = self->paths_.tempFile(id);
    // The guard is set before the file is written, so a partly written file is removed too. It
    // runs on success, on an early return and on an exception.
    const Guard workFile([tempPath] { deleteTempFile(tempPath); });
    std::optional<AnyError> caught;
    try {
        if (const auto written = writeWorkFile(tempPath, content); !written) {
            co_return tl::make_unexpected(unexpected(written.error(), StackTrace::current()));
        }
        auto parsed = co_await self->parser_.addLocal(content, id, tempPath);
        // A failed parse and a rejection by the core both arrive in `done`, so the one `wrapped`
        // call below covers them.
        const auto done = co_await validateAndInsert(self, id, tempPath, std::move(parsed));
        if (!done) {
            co_return tl::make_unexpected(wrapped(done.error()));
        }
        co_return Done();
    } catch (...) {
        // fromCurrentException needs the exception to be still in handling, so it is called inside
        // the handler; the failure is built after it.
        caught = AnyError::fromCurrentException();
    }
    // The trace is asked of the caught error, since one taken at this point would show only this
    // line's surroundings.
    co_return tl::make_unexpected(unexpected(*caught, StackTrace::of(*caught)));
}

// The lookup by link decides between two paths: a stored remote profile keeps its id and is
// edited, and otherwise a new id is inserted. Exceptions are not caught here, but the guards still
// clean up as one passes through.
QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::runUpsertRemote(
    Self self, QString url, std::optional<UserOverride> userOverride,
    std::optional<CancellationToken> cancelToken) {
    const auto row = co_await self->dataSource_->getByUrl(url);
    if (!row) {
        co_return tl::make_unexpected(unexpectedDb(row.error()));
    }
    const auto found = mapRow(*row);
    if (!found) {
        co_return tl::make_unexpected(found.error());
    }
    if (*found && (*found)->remote() != nullptr) {
        // `found` is a Result holding an optional, so `*found` is the optional and `**found` the
        // profile. The reference stays valid across the awaits because `found` lives in the
        // coroutine's frame.
        const ProfileEntity& stored = **found;
        const QString tempPath = self->paths_.tempFile(stored.id());
        const Guard workFile([tempPath] { deleteTempFile(tempPath); });
        // Without a new override the stored profile goes to the parser unchanged, which keeps the
        // override it already has.
        const ProfileEntity profile = userOverride ? stored.withUserOverride(userOverride) : stored;
        auto parsed = co_await self->parser_.updateRemote(cancelToken, profile, tempPath);
        // The work file is input to the validation, so the step is awaited here: the guard deletes
        // the file only after it has finished.
        co_return co_await validateAndEdit(self, stored.id(), tempPath, std::move(parsed));
    }
    // The id is made before the download because the work file's name and the new row both need
    // it.
    const QString id = newProfileId();
    const QString tempPath = self->paths_.tempFile(id);
    const Guard workFile([tempPath] { deleteTempFile(tempPath); });
    auto parsed = co_await self->parser_.addRemote(cancelToken, id, tempPath, url, userOverride);
    co_return co_await validateAndInsert(self, id, tempPath, std::move(parsed));
}

QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::runOfflineUpdate(
    Self self, ProfileEntity profile, QString content) {
    // The stored row is the base of the update. Of the profile passed in, only the id, the type
    // and the user override are used, so other outdated fields in it have no effect.
    const auto row = co_await self->dataSource_->getById(profile.id());
    if (!row) {
        co_return tl::make_unexpected(unexpectedDb(row.error()));
    }
    const auto found = mapRow(*row);
    if (!found) {
        co_return tl::make_unexpected(found.error());
    }
    // A stored profile of the other type is answered like a missing one, before a work file is
    // written.
    if (!*found || (*found)->type() != profile.type()) {
        co_return tl::make_unexpected(ProfileFailure(ProfileNotFoundFailure{}));
    }
    // The update goes on after this warning, and the empty override is handed over as it is;
    // runUpsertRemote would keep the stored one in that case.
    if (!profile.userOverride()) {
        logger().warning(QStringLiteral("Updaing profile content with \"userOverride\" == null"));
    }
    const ProfileEntity& stored = **found;
    const QString tempPath = self->paths_.tempFile(stored.id());
    const Guard workFile([tempPath] { deleteTempFile(tempPath); });
    // The content is already at hand, so the repository writes the work file itself; the parser's
    // offlineUpdate is given only the profile and the path.
    if (const auto written = writeWorkFile(tempPath, content); !written) {
        co_return tl::make_unexpected(unexpected(written.error(), StackTrace::current()));
    }
    auto parsed = co_await self->parser_.offlineUpdate(
        stored.withUserOverride(profile.userOverride()), tempPath);
    co_return co_await validateAndEdit(self, stored.id(), tempPath, std::move(parsed));
}

// The companion carries nothing but `active`, so the edit names no other field. Taking the flag
// from the profile that had it is left to the data source.
QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::runSetAsActive(Self self,
                                                                               QString id) {
    ProfileEntriesCompanion entry;
    entry.active = true;
    const auto edited = co_await self->dataSource_->edit(id, entry);
    if (!edited) {
        co_return tl::make_unexpected(unexpectedDb(edited.error()));
    }
    co_return Done();
}

// The row goes first: if that fails, the profile file is untouched and the profile stays whole.
QCoro::Task<ProfileRepositoryImpl::Done> ProfileRepositoryImpl::runDeleteById(Self self, QString id,
                                                                              bool wasActive) {
    const auto deleted = co_await self->dataSource_->deleteById(id, wasActive);
    if (!deleted) {
        co_return tl::make_unexpected(unexpectedDb(deleted.error()));
    }
    std::error_code error;
    // A file that is already gone is no error, so the deletion still succeeds. Other errors are
    // returned, not just logged as in deleteTempFile, although the row has been deleted by then.
    std::filesystem::remove(fsPath(self->paths_.file(id)), error);
    if (error) {
        co_return tl::make_unexpected(unexpected(errorOf(error), StackTrace::current()));
    }
    co_return Done();
}

}  // namespace velqor
