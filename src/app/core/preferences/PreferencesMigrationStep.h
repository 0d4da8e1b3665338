#pragma once

#include <memory>
#include <tl/expected.hpp>

#include "core/error/AnyError.h"
#include "core/preferences/PreferencesStore.h"

namespace velqor {

// One step of the preference store's schema: brings the store from one
// version to the next, working on the store directly.
class PreferencesMigrationStep {
  public:
    explicit PreferencesMigrationStep(std::shared_ptr<PreferencesStore> store)
        : store_(std::move(store)) {}
    virtual ~PreferencesMigrationStep() = default;

    // Fails with the first error met.
    virtual QCoro::Task<tl::expected<void, AnyError>> migrate() = 0;

  protected:
    const std::shared_ptr<PreferencesStore>& store() const { return store_; }

  private:
    std::shared_ptr<PreferencesStore> store_;
};

}  // namespace velqor
