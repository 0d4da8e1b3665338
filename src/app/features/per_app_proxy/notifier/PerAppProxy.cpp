/*
 * Holds the live flags of one per-application list and runs the operations that change, fill,
 * export and import it. The build method pipes the table's rows into the notifier's stream, while
 * the list operations write through the data source and return its error as a value. Transfers are
 * layered: a public method picks the texts, a private step does the work through exportJson or
 * importJson and throws on failure, and reportTransfer turns the outcome into a toast and a bool.
 * The container may vanish during a suspension, so it is held in a QPointer and tested before its
 * next use.
 */
#include "features/per_app_proxy/notifier/PerAppProxy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/async/ReplaySubject.h"
#include "core/error/AnyErrorException.h"
#include "core/error/StackTrace.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/logger/Logger.h"
#include "core/model/Region.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "features/per_app_proxy/data/AppProxyDataSourceProvider.h"
#include "features/per_app_proxy/data/AutoSelectionRepoProvider.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/model/PerAppProxyBackupJson.h"
#include "features/per_app_proxy/model/PerAppProxyModes.h"
#include "features/settings/data/ConfigOptions.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/file_selector/FileSelector.h"
#include "platform/packages/InstalledAppLister.h"

namespace velqor {

namespace {

const Logger& logger() {
    return Logger::named(QStringLiteral("PerAppProxy"));
}

AnyError dbFailure(const DbError& error) {
    return AnyError::of(ErrorKind::other, error.toString());
}

// Success passes through and a storage error is wrapped by dbFailure, so callers of the list
// operations see a single error type.
tl::expected<void, AnyError> fromDb(const tl::expected<void, DbError>& result) {
    if (!result) {
        return tl::make_unexpected(dbFailure(result.error()));
    }
    return {};
}

// Since it never returns, a caller can test a result, call this on failure and dereference the
// result right after without an else branch.
[[noreturn]] void fail(const QString& message) {
    throw AnyErrorException(AnyError::of(ErrorKind::other, message));
}

// The current string tree, English until the first one is loaded.
std::shared_ptr<const Translations> translationsOf(ProviderContainer& container) {
    // Two things can be missing: the provider may have no value yet, and the value is itself a
    // pointer that may be null. The shared pointer returned lets a coroutine keep its texts alive
    // across suspensions, even if another tree is loaded meanwhile.
    const auto current = container.read(translationsProvider);
    if (current.hasValue() && *current.value()) {
        return *current.value();
    }
    return std::make_shared<Translations>();
}

// The platform service T, or an error naming what it was needed for.
template <typename T>
std::shared_ptr<T> serviceOf(ProviderContainer& container, const char* what) {
    // A missing registry and a missing service end in the same error, so callers never receive
    // null.
    auto* registry = container.read(platformRegistryProvider);
    auto service = registry != nullptr ? registry->service<T>() : nullptr;
    if (!service) {
        fail(QStringLiteral("no platform service for %1").arg(QString::fromLatin1(what)));
    }
    return service;
}

// The container must be alive; callers test their QPointer before coming here.
InAppNotificationController& toasts(ProviderContainer& container) {
    return *container.read(inAppNotificationControllerProvider);
}

// Warns with the caught error and its stack trace.
void warnCaught(const QString& message, const AnyError& error) {
    logger().warning(message, error, StackTrace::of(error));
}

// One export or import to the user: the success toast once `transfer` is
// done; what it throws is logged under `logText` with its stack trace and
// shown as the failure toast. Whether it was done.
QCoro::Task<bool> reportTransfer(QPointer<ProviderContainer> container, QCoro::Task<bool> transfer,
                                 QString logText, QString success, QString failure) {
    // The error is kept here so that logging and the toast run after the handler has ended. The
    // log line is written even when the container is gone; only the toast needs it.
    std::optional<AnyError> caught;
    try {
        // A QCoro task starts running when it is created, so the transfer may already have failed
        // by now. Its exception is stored in the task and rethrown by this await, which is why the
        // await has to stand inside the try. A plain false raises no toast here: the step stopped
        // on purpose or has already told the user.
        const bool done = co_await std::move(transfer);
        if (done && container) {
            toasts(*container).showSuccessToast(success);
        }
        co_return done;
    } catch (...) {
        caught = AnyError::fromCurrentException();
    }
    warnCaught(logText, *caught);
    if (container) {
        toasts(*container).showErrorToast(failure);
    }
    co_return false;
}

// A backup file's name must end in exactly ".json" (a leading dot alone
// does not start an extension).
bool hasJsonExtension(const QString& path) {
    // Works on the last path component, so dots in folder names do not count. "list.json" has its
    // last dot at 4 and passes; ".json" has it at 0 and a name without a dot gives -1, so both are
    // refused. The comparison is case-sensitive: "list.JSON" is refused too.
    const QString name = QFileInfo(path).fileName();
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.mid(dot) == QLatin1String(".json");
}

}  // namespace

StreamPtr<AppProxyPkgs> PerAppProxy::build() {
    // Without a mode there is no list to follow, so the stream carries one empty map and neither
    // the platform nor the table is asked.
    if (!mode_) {
        return ReplaySubject<AppProxyPkgs>::seeded({});
    }
    const Ref ref = this->ref();
    auto lister = requirePlatformService<platform::InstalledAppLister>(
        ref, "listing the installed applications");
    // Read once per build; the set made from it below limits the rows to installed applications. A
    // failure throws out of build before any subscription exists.
    const auto names = lister->installedPackageNames();
    if (!names) {
        fail(names.error());
    }
    auto source = ref.watch(appProxyDataSourceProvider);
    auto rows = source->watchFilterForDisplay(*mode_, QSet<QString>(names->begin(), names->end()));
    auto out = ReplaySubject<AppProxyPkgs>::create();
    // The listeners hold the output weakly: they must not keep it alive once its owner has let it
    // go, and an event that arrives after that is dropped.
    std::weak_ptr<Stream<AppProxyPkgs>> target = out;
    auto subscription = std::make_shared<Subscription>(rows->listen(
        [target](const std::vector<AppProxyEntry>& entries) {
            if (auto stream = target.lock()) {
                // Each event fills a new map instead of changing the last one, so a package
                // missing from the entries also disappears from the value.
                AppProxyPkgs pkgs;
                for (const auto& entry : entries) {
                    pkgs.insert(entry.pkgName, entry.flags);
                }
                stream->add(pkgs);
            }
        },
        [target](const AnyError& error) {
            if (auto stream = target.lock()) {
                stream->addError(error);
            }
        }));
    // The closure owns both the subscription and the source stream, which keeps them alive until
    // the notifier is disposed or rebuilt. Without it they would be released when build returns.
    ref.onDispose([subscription, rows] { subscription->cancel(); });
    return out;
}

// Called first by the four list operations, so a member without a mode answers with an error
// before the data source is read.
tl::expected<AppProxyMode, AnyError> PerAppProxy::requireMode() const {
    if (!mode_) {
        return tl::make_unexpected(AnyError::of(
            ErrorKind::other, QStringLiteral("the per-app proxy list has no mode (it is off)")));
    }
    return *mode_;
}

QCoro::Task<tl::expected<void, AnyError>> PerAppProxy::updatePkg(QString packageName) {
    logger().info(QStringLiteral("Updationg ") + packageName + QStringLiteral(" status"));
    const auto mode = requireMode();
    if (!mode) {
        co_return tl::make_unexpected(mode.error());
    }
    auto source = ref().read(appProxyDataSourceProvider);
    // Only the table is written here. The new flags reach the notifier's value through the stream
    // that build listens to.
    const auto result = co_await source->updatePkg(*mode, packageName);
    co_return fromDb(result);
}

QCoro::Task<tl::expected<void, AnyError>> PerAppProxy::clearAll() {
    logger().info(QStringLiteral("Clearing all items"));
    const auto mode = requireMode();
    if (!mode) {
        co_return tl::make_unexpected(mode.error());
    }
    // Taken before the await, because the code after it uses the container and no longer touches
    // this notifier.
    QPointer<ProviderContainer> container(&ref().container());
    auto source = container->read(appProxyDataSourceProvider);
    const auto cleared = co_await source->clearAll(*mode);
    // A failed clear returns before the preference is changed, so the stored region is reset only
    // once the rows are really gone.
    if (!cleared) {
        co_return fromDb(cleared);
    }
    if (container) {
        co_await container->notifier(PerAppProxyPreferences::autoAppsSelectionRegion)
            .update(std::nullopt);
    }
    co_return tl::expected<void, AnyError>{};
}

QCoro::Task<tl::expected<void, AnyError>> PerAppProxy::clearAutoSelected() {
    logger().info(QStringLiteral("Clearing auto selected"));
    const auto mode = requireMode();
    if (!mode) {
        co_return tl::make_unexpected(mode.error());
    }
    QPointer<ProviderContainer> container(&ref().container());
    auto source = container->read(appProxyDataSourceProvider);
    const auto cleared = co_await source->clearAutoSelected(*mode);
    if (!cleared) {
        co_return fromDb(cleared);
    }
    // Each update suspends, so the container is tested again before each of the two. The
    // preferences are reset after the rows for the same reason as in clearAll.
    if (container) {
        co_await container->notifier(PerAppProxyPreferences::autoAppsSelectionRegion)
            .update(std::nullopt);
    }
    if (container) {
        co_await container->notifier(PerAppProxyPreferences::autoAppsSelectionLastUpdate)
            .update(std::nullopt);
    }
    co_return tl::expected<void, AnyError>{};
}

QCoro::Task<tl::expected<void, AnyError>> PerAppProxy::revertForceDeselection() {
    logger().info(QStringLiteral("Reverting force deselection"));
    const auto mode = requireMode();
    if (!mode) {
        co_return tl::make_unexpected(mode.error());
    }
    auto source = ref().read(appProxyDataSourceProvider);
    const auto result = co_await source->revertForceDeselection(*mode);
    co_return fromDb(result);
}

// Asks the repository for the packages, stores them in the list and then records region and time.
// Each way of failing while the container lives shows a toast and answers false.
QCoro::Task<bool> PerAppProxy::applyAutoSelection() {
    logger().info(QStringLiteral("Performming auto selection"));
    QPointer<ProviderContainer> container(&ref().container());
    const auto t = translationsOf(*container);
    // Copied before the first suspension, so the toast and the stored preference name the region
    // in force at the start, even if the setting changes during the request.
    const Region region = container->read(ConfigOptions::region);
    // A copy in the coroutine frame: the rest of the method can run without reading the member
    // after the await.
    const auto modeAsked = mode_;
    auto repository = container->read(autoSelectionRepoProvider);
    std::optional<AutoSelectionRepository::Answer> answer;
    std::optional<AnyError> caught;
    try {
        answer = co_await repository->getByAppProxyMode(modeAsked);
    } catch (...) {
        caught = AnyError::fromCurrentException();
    }
    // Tested before the caught error: with the container gone there is nobody to tell, so even a
    // failed request ends silently.
    if (!container) {
        co_return false;
    }
    // This reference points into the tree owned by t, which has to stay in the frame as long as
    // the texts are used.
    const auto& toastTexts = t->pages().settings().routing().perAppProxy().autoSelection().toast();
    if (caught) {
        warnCaught(QStringLiteral("error performing auto selection"), *caught);
        toasts(*container).showErrorToast(toastTexts.failure());
        co_return false;
    }
    switch (answer->second) {
        case AutoSelectionResult::notFound:
            toasts(*container)
                .showInfoToast(toastTexts.regionNotFound(regionName(region)),
                               std::chrono::seconds(5));
            co_return false;
        case AutoSelectionResult::failure:
            toasts(*container).showErrorToast(toastTexts.failure());
            co_return false;
        case AutoSelectionResult::success:
            break;
    }
    // A member without a mode falls back to the stored choice. With include stored the packages go
    // to the include list; with off stored listModeOf gives none and the attempt ends as a
    // failure.
    const auto listMode =
        modeAsked ? modeAsked
                  : listModeOf(container->read(PerAppProxyPreferences::perAppProxyMode));
    if (!listMode) {
        toasts(*container).showErrorToast(toastTexts.failure());
        co_return false;
    }
    auto source = container->read(appProxyDataSourceProvider);
    // A success that carries no package set is applied as an empty set.
    auto applying = source->applyAutoSelection(answer->first.value_or(QSet<QString>()), *listMode);
    const auto applied = co_await applying;
    if (!container) {
        co_return false;
    }
    if (!applied) {
        warnCaught(QStringLiteral("error performing auto selection"), dbFailure(applied.error()));
        toasts(*container).showErrorToast(toastTexts.failure());
        co_return false;
    }
    // Written only after the rows are stored, so a failed attempt leaves the previous region and
    // time in place. If the container disappears between the two updates the time is skipped, yet
    // the answer is still true because the list itself was changed.
    co_await container->notifier(PerAppProxyPreferences::autoAppsSelectionRegion).update(region);
    if (container) {
        co_await container->notifier(PerAppProxyPreferences::autoAppsSelectionLastUpdate)
            .update(QDateTime::currentDateTime());
    }
    co_return true;
}

// Runs four queries, one for each pairing of user mark and list, whatever this member's own mode
// is. The first error throws, so a partly filled backup is never encoded.
QCoro::Task<QString> PerAppProxy::exportJson() {
    auto source = ref().read(appProxyDataSourceProvider);
    PerAppProxyBackup backup;
    // Each flag and mode with the list it fills. A tuple, not a struct of
    // this function: a type without linkage in a coroutine's frame makes g++
    // warn (-Wsubobject-linkage).
    const std::vector<std::tuple<PkgFlag, AppProxyMode, QStringList*>> parts = {
        {PkgFlag::userSelection, AppProxyMode::include, &backup.include.selected},
        {PkgFlag::forceDeselection, AppProxyMode::include, &backup.include.deselected},
        {PkgFlag::userSelection, AppProxyMode::exclude, &backup.exclude.selected},
        {PkgFlag::forceDeselection, AppProxyMode::exclude, &backup.exclude.deselected},
    };
    // The pointers lead into backup, which lives in the coroutine frame and therefore stays valid
    // across each await. The first pass, for example, moves the ticked names of the include list
    // into backup.include.selected.
    for (const auto& part : parts) {
        auto names = co_await source->getPkgsByFlag(std::get<0>(part), std::get<1>(part));
        if (!names) {
            throw AnyErrorException(dbFailure(names.error()));
        }
        *std::get<2>(part) = std::move(*names);
    }
    co_return PerAppProxyBackupJson::encode(backup);
}

QCoro::Task<void> PerAppProxy::importJson(QString text) {
    // Decoding comes before any storage access, so a malformed document throws while both lists
    // are still unchanged.
    auto backup = PerAppProxyBackupJson::decode(text);
    if (!backup) {
        fail(backup.error());
    }
    auto source = ref().read(appProxyDataSourceProvider);
    const auto imported = co_await source->importPkgs(*backup);
    if (!imported) {
        throw AnyErrorException(dbFailure(imported.error()));
    }
}

QCoro::Task<bool> PerAppProxy::exportClipboard() {
    QPointer<ProviderContainer> container(&ref().container());
    const auto t = translationsOf(*container);
    // Refers into the tree held by t; the co_await below keeps this frame, and so the texts, alive
    // until the toast has been shown.
    const auto& texts = t->common().msg().export_().clipboard();
    co_return co_await reportTransfer(
        container, copyToClipboard(container, texts.contentTooLarge()),
        QStringLiteral("error exporting to clipboard"), texts.success(), texts.failure());
}

QCoro::Task<bool> PerAppProxy::importClipboard() {
    QPointer<ProviderContainer> container(&ref().container());
    const auto t = translationsOf(*container);
    const auto& texts = t->common().msg().import_();
    // An empty clipboard, a malformed document and a storage error all arrive as exceptions and
    // end in the same failure toast; the log line tells them apart.
    co_return co_await reportTransfer(container, readClipboard(container),
                                      QStringLiteral("error importing from clipboard"),
                                      texts.success(), texts.failure());
}

QCoro::Task<bool> PerAppProxy::exportFile() {
    QPointer<ProviderContainer> container(&ref().container());
    const auto t = translationsOf(*container);
    const auto& texts = t->common().msg().export_().file();
    co_return co_await reportTransfer(container, saveFile(container),
                                      QStringLiteral("error exporting config options to json file"),
                                      texts.success(), texts.failure());
}

QCoro::Task<bool> PerAppProxy::importFile() {
    QPointer<ProviderContainer> container(&ref().container());
    const auto t = translationsOf(*container);
    const auto& texts = t->common().msg().import_();
    co_return co_await reportTransfer(
        container, readFile(container),
        QStringLiteral("error importing config options from json file"), texts.success(),
        texts.failure());
}

QCoro::Task<bool> PerAppProxy::copyToClipboard(QPointer<ProviderContainer> container,
                                               QString tooLarge) {
    const QString text = co_await exportJson();
    // From here on only the container is used, not this notifier, so testing the container is
    // enough.
    if (!container) {
        co_return false;
    }
    auto clipboard = serviceOf<platform::Clipboard>(*container, "the clipboard");
    // A refused text is reported as too large by its own toast. Returning false instead of
    // throwing keeps reportTransfer from adding the failure toast.
    const auto copied = clipboard->setText(text);
    if (!copied) {
        toasts(*container).showInfoToast(tooLarge, std::chrono::seconds(5));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PerAppProxy::readClipboard(QPointer<ProviderContainer> container) {
    auto clipboard = serviceOf<platform::Clipboard>(*container, "the clipboard");
    const auto text = clipboard->text();
    if (!text) {
        fail(QStringLiteral("the clipboard holds no text"));
    }
    co_await importJson(*text);
    // The import is complete at this point; false only means that the container went away and no
    // success can be shown.
    co_return static_cast<bool>(container);
}

QCoro::Task<bool> PerAppProxy::saveFile(QPointer<ProviderContainer> container) {
    const QString document = co_await exportJson();
    // Encoded before the dialog opens, so the file holds the lists as they were when the export
    // began, even if they change while the user picks a place.
    const QByteArray bytes = PerAppProxyBackupJson::toFileBytes(document);
    if (!container) {
        co_return false;
    }
    auto selector = serviceOf<platform::FileSelector>(*container, "saving a file");
    const QString suggested = QString::fromLatin1(kBackupFileName);
    const QStringList extensions{QStringLiteral("json")};
    const auto path = co_await selector->getSaveLocation(suggested, extensions);
    // A dismissed dialog and a name that hasJsonExtension refuses both end quietly: nothing is
    // written, and false brings no toast.
    if (!container || !path || !hasJsonExtension(*path)) {
        co_return false;
    }
    const QFileInfo info(*path);
    // An existing file proves that its folder exists, so the path is created only for a new file;
    // mkpath also succeeds when the folder is already there.
    if (!info.exists() && !QDir().mkpath(info.absolutePath())) {
        fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so an error on the
    // way leaves an earlier backup intact. The order of the tests matters: commit is reached only
    // when every byte was written, and a short write counts as a failure.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(*path, file.errorString()));
    }
    co_return true;
}

QCoro::Task<bool> PerAppProxy::readFile(QPointer<ProviderContainer> container) {
    // Needed besides the container because importJson is called on this notifier after the dialog,
    // and the notifier may have been disposed while it was open.
    QPointer<PerAppProxy> self(this);
    auto selector = serviceOf<platform::FileSelector>(*container, "opening a file");
    const QStringList extensions{QStringLiteral("json")};
    const auto path = co_await selector->openFile(extensions);
    if (!self || !container) {
        co_return false;
    }
    // Unlike in saveFile, a dismissed dialog throws here, so reportTransfer logs it and shows the
    // failure toast.
    if (!path) {
        fail(QStringLiteral("no file was chosen"));
    }
    if (!QFileInfo::exists(*path)) {
        fail(QStringLiteral("File does not exist: path = %1").arg(*path));
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(*path, file.errorString()));
    }
    // Turning the bytes into text can fail by itself; that error is thrown before importJson is
    // called.
    const auto text = PerAppProxyBackupJson::fromFileBytes(file.readAll());
    if (!text) {
        fail(text.error());
    }
    co_await importJson(*text);
    co_return static_cast<bool>(container);
}

}  // namespace velqor
