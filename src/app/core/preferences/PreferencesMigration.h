#pragma once

#include <functional>
#include <memory>
#include <tl/expected.hpp>
#include <vector>

#include "core/error/AnyError.h"
#include "core/preferences/PreferencesMigrationStep.h"
#include "core/preferences/PreferencesStore.h"

namespace velqor {

// Brings the preference store up to the latest schema version, kept as the
// integer "preferences_version" (absent = 0), running each missing step in
// order and storing each version once its step has completed. Logs on
// "PreferencesMigration".
class PreferencesMigration {
  public:
    static constexpr int kLatestVersion = 1;
    static QString versionKey() { return QStringLiteral("preferences_version"); }

    using StepFactory =
        std::function<std::unique_ptr<PreferencesMigrationStep>(std::shared_ptr<PreferencesStore>)>;

    explicit PreferencesMigration(std::shared_ptr<PreferencesStore> store);

    // Fails with the first error met: a version that is not an integer, a
    // negative version, a failing step or store.
    QCoro::Task<tl::expected<void, AnyError>> migrate();

    // What start-up runs: the migration, and when it fails, the error
    // "preferences migration failed", "clearing preferences" and every key of
    // the store removed (logged on "bootstrap"). Fails only when clearing fails.
    static QCoro::Task<tl::expected<void, AnyError>> migrateOrClear(
        std::shared_ptr<PreferencesStore> store);

  private:
    // Index i takes the store from version i to i + 1.
    static const std::vector<StepFactory>& steps();

    std::shared_ptr<PreferencesStore> store_;
};

}  // namespace velqor
