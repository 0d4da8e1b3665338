/*
 * Walks the preference store from its recorded schema version to the latest one. migrate reads the
 * version, picks each step by index, awaits it and records the new version before going on, so a
 * failure stops the walk at the last version recorded. migrateOrClear wraps this for start-up: on
 * failure it logs the error, tries to keep a copy and then clears the store, so the clearing
 * decides its result.
 */
#include "core/preferences/PreferencesMigration.h"

#include <QElapsedTimer>

#include "core/logger/Logger.h"
#include "core/preferences/PreferencesVersion1Migration.h"

namespace velqor {

namespace {

const Logger& logger() {
    return Logger::named(QStringLiteral("PreferencesMigration"));
}

}  // namespace

PreferencesMigration::PreferencesMigration(std::shared_ptr<PreferencesStore> store)
    : store_(std::move(store)) {}

// Built once, on first use. The list needs one entry per version below kLatestVersion: raising
// that constant without adding a step makes migrate fail with "no migration step starts from
// version".
const std::vector<PreferencesMigration::StepFactory>& PreferencesMigration::steps() {
    static const std::vector<StepFactory> list{
        [](std::shared_ptr<PreferencesStore> store) -> std::unique_ptr<PreferencesMigrationStep> {
            return std::make_unique<PreferencesVersion1Migration>(std::move(store));
        },
    };
    return list;
}

QCoro::Task<tl::expected<void, AnyError>> PreferencesMigration::migrate() {
    const auto store = store_;
    const auto stored = store->getInt(versionKey());
    if (!stored) {
        auto error = stored.error();
        error.text = QStringLiteral("[%1] %2").arg(versionKey(), error.text);
        co_return tl::unexpected(error);
    }
    // An absent version counts as 0, so a new store runs the steps too, and they have to cope with
    // missing keys.
    const qint64 version = stored->value_or(0);
    if (version == kLatestVersion) {
        logger().debug(QStringLiteral("already using the latest version (v%1)").arg(version));
        co_return tl::expected<void, AnyError>{};
    }

    QElapsedTimer stopwatch;
    stopwatch.start();
    logger().debug(
        QStringLiteral("migrating from v[%1] to v[%2]").arg(version).arg(kLatestVersion));
    // From version 0 to 1 this runs once, with i = 0. A version above the latest skips the loop
    // and succeeds with the store unchanged.
    for (qint64 i = version; i < kLatestVersion; ++i) {
        logger().debug(QStringLiteral("step [%1](v%2)").arg(i).arg(i + 1));
        if (i < 0 || i >= static_cast<qint64>(steps().size())) {
            AnyError error;
            error.text = QStringLiteral("no migration step starts from version %1").arg(i);
            co_return tl::unexpected(error);
        }
        auto step = steps()[static_cast<std::size_t>(i)](store);
        const auto migrated = co_await step->migrate();
        if (!migrated) {
            co_return tl::unexpected(migrated.error());
        }
        // Recorded after each step, not once at the end, so a later failure does not make
        // completed steps run again.
        const auto saved = co_await store->setInt(versionKey(), i + 1);
        if (!saved) {
            co_return tl::unexpected(saved.error());
        }
    }
    logger().debug(QStringLiteral("migration took [%1]ms").arg(stopwatch.elapsed()));
    co_return tl::expected<void, AnyError>{};
}

QCoro::Task<tl::expected<void, AnyError>> PreferencesMigration::migrateOrClear(
    std::shared_ptr<PreferencesStore> store) {
    const auto migrated = co_await PreferencesMigration(store).migrate();
    if (migrated) {
        co_return migrated;
    }
    const auto& bootstrap = Logger::named(QStringLiteral("bootstrap"));
    bootstrap.error(QStringLiteral("preferences migration failed"), migrated.error(),
                    migrated.error().stackTrace);
    // The reason in the line itself (its texts name keys and kinds, never a
    // value), and the preferences kept as they were before they are cleared.
    bootstrap.warning(QStringLiteral("preferences migration error: %1").arg(migrated.error().text));
    // Has to come before clear, which leaves nothing to copy. A failed copy is logged and does not
    // stop the clearing.
    const auto copy = co_await store->keepCopy(QStringLiteral("before-reset"));
    if (!copy) {
        bootstrap.warning(
            QStringLiteral("could not keep a copy of the preferences: %1").arg(copy.error().text));
    } else if (!copy->isEmpty()) {
        bootstrap.warning(QStringLiteral("kept the preferences as [%1]").arg(*copy));
    }
    bootstrap.info(QStringLiteral("clearing preferences"));
    co_return co_await store->clear();
}

}  // namespace velqor
