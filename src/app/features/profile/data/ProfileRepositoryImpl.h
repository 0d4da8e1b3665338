#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/Result.h"
#include "core/db/tables/ProfileEntriesCompanion.h"
#include "core/logger/InfraLogger.h"
#include "features/profile/data/ProfileDataSource.h"
#include "features/profile/data/ProfilePathResolver.h"
#include "features/profile/data/ProfileRepository.h"
#include "features/settings/data/ConfigOptionRepository.h"

namespace velqor {

class ProfileParser;
class TavrinCoreService;

// The profile repository over the profile rows, the configs directory, the
// core (which checks every new content and writes the profile file) and the
// subscription parser.
//
// Each writing flow writes the content to a work file of its own, has the
// core turn it into `<id>.json`, and stores the row; the work file is deleted
// however the flow ends, also when a step raises. A profile file written for a
// new id whose row was never stored is deleted too.
class ProfileRepositoryImpl : public ProfileRepository,
                              public std::enable_shared_from_this<ProfileRepositoryImpl>,
                              private InfraLogger<ProfileRepositoryImpl> {
  public:
    // The calls made on the core facade. Each may throw.
    struct Core {
        // Takes the options document's compact JSON text.
        std::function<QCoro::Task<Result<void, QString>>(QString)> changeOptions;
        // Has the core parse the work file (second) into the profile file (first).
        std::function<QCoro::Task<Result<void, QString>>(QString, QString)> validateConfigByPath;
        std::function<QCoro::Task<Result<QString, QString>>(QString)> generateFullConfigByPath;

        static Core of(std::shared_ptr<TavrinCoreService> service);
    };

    // The calls made on the subscription parser: each gives the insert or
    // update form of one profile, or the parser's own failure.
    struct Parser {
        using Outcome = QCoro::Task<Result<ProfileEntriesCompanion, ProfileFailure>>;

        // (content, id, work file): a new local profile from pasted content
        // already written to the work file.
        std::function<Outcome(QString, QString, QString)> addLocal;
        // (cancel token, id, work file, link, user override): downloads the
        // link into the work file; a new remote profile.
        std::function<Outcome(std::optional<CancellationToken>, QString, QString, QString,
                              std::optional<UserOverride>)>
            addRemote;
        // (cancel token, profile, work file): downloads the profile's own link.
        std::function<Outcome(std::optional<CancellationToken>, ProfileEntity, QString)>
            updateRemote;
        // (profile, work file): parses the work file without any download.
        std::function<Outcome(ProfileEntity, QString)> offlineUpdate;

        static Parser of(std::shared_ptr<ProfileParser> parser);
    };

    // Work files older than this are removed by the sweep in init(), which
    // also makes every file of the directory its owner's only (0600).
    static constexpr qint64 kStaleWorkFileSeconds = 3600;
    // The largest profile file getRawConfig reads.
    static constexpr qint64 kMaxProfileFileBytes = 64LL * 1024 * 1024;

    ProfileRepositoryImpl(std::shared_ptr<ProfileDataSource> dataSource, ProfilePathResolver paths,
                          Core core, std::shared_ptr<const ConfigOptionRepository> options,
                          Parser parser);

    DeferredResult<void, ProfileFailure> init() override;
    StreamPtr<Result<std::vector<ProfileEntity>, ProfileFailure>> watchAll(
        ProfilesSort sort = ProfilesSort::lastUpdate,
        SortMode sortMode = SortMode::ascending) override;
    DeferredResult<std::optional<ProfileEntity>, ProfileFailure> getById(QString id) override;
    DeferredResult<QString, ProfileFailure> getRawConfig(QString id) override;
    DeferredResult<QString, ProfileFailure> generateConfig(QString id) override;
    DeferredResult<void, ProfileFailure> addLocal(QString content) override;
    DeferredResult<void, ProfileFailure> upsertRemote(
        QString url, std::optional<UserOverride> userOverride = std::nullopt,
        std::optional<CancellationToken> cancelToken = std::nullopt) override;
    DeferredResult<void, ProfileFailure> offlineUpdate(ProfileEntity profile,
                                                       QString content) override;
    DeferredResult<void, ProfileFailure> setAsActive(QString id) override;
    DeferredResult<void, ProfileFailure> deleteById(QString id, bool wasActive) override;

    // Removes every work file in `directory` (names holding ".tmp.json": work
    // files, their link-line parts and unfinished downloads of either),
    // whatever its age. Only for a start that holds the single-instance lock
    // and has not begun any add: then every such file is left from an
    // earlier run.
    static void removeWorkFiles(const QString& directory);

    // Has the core check the work file with the current options and the
    // profile override, writing the profile file.
    DeferredResult<void, ProfileFailure> validateConfig(QString path, QString tempPath,
                                                        std::optional<QString> profileOverride);

  private:
    using Self = std::shared_ptr<ProfileRepositoryImpl>;
    using Done = Result<void, ProfileFailure>;

    static QCoro::Task<Done> runInit(Self self);
    static QCoro::Task<Result<std::optional<ProfileEntity>, ProfileFailure>> runGetById(Self self,
                                                                                        QString id);
    static QCoro::Task<Result<QString, ProfileFailure>> runGenerateConfig(Self self, QString id);
    static QCoro::Task<Done> runValidate(Self self, QString path, QString tempPath,
                                         std::optional<QString> profileOverride);
    static QCoro::Task<Done> runAddLocal(Self self, QString content);
    static QCoro::Task<Done> runUpsertRemote(Self self, QString url,
                                             std::optional<UserOverride> userOverride,
                                             std::optional<CancellationToken> cancelToken);
    static QCoro::Task<Done> runOfflineUpdate(Self self, ProfileEntity profile, QString content);
    static QCoro::Task<Done> runSetAsActive(Self self, QString id);
    static QCoro::Task<Done> runDeleteById(Self self, QString id, bool wasActive);

    // Validates, then stores the new row; the profile file of a new id that
    // did not end up stored is removed.
    static QCoro::Task<Done> validateAndInsert(
        Self self, QString id, QString tempPath,
        Result<ProfileEntriesCompanion, ProfileFailure> parsed);
    static QCoro::Task<Done> validateAndEdit(
        Self self, QString id, QString tempPath,
        Result<ProfileEntriesCompanion, ProfileFailure> parsed);

    void sweepTempFiles() const;
    // Deletes `path` when it exists; a failure is only logged.
    static void deleteTempFile(const QString& path);

    std::shared_ptr<ProfileDataSource> dataSource_;
    ProfilePathResolver paths_;
    Core core_;
    std::shared_ptr<const ConfigOptionRepository> options_;
    Parser parser_;
};

}  // namespace velqor
