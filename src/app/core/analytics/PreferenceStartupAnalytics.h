#pragma once

#include <memory>

#include "core/analytics/StartupAnalytics.h"
#include "core/preferences/Preferences.h"

namespace velqor {

// Reads the "enable_analytics" switch and reports nothing: the stand-in until
// the error-reporting controller takes its place.
class PreferenceStartupAnalytics : public StartupAnalytics {
  public:
    explicit PreferenceStartupAnalytics(std::shared_ptr<PreferencesStore> store)
        : store_(std::move(store)) {}

    QCoro::Task<bool> isEnabled() override {
        co_return Preferences::enableAnalytics(store_).read();
    }
    QCoro::Task<void> enableAnalytics() override { co_return; }

  private:
    std::shared_ptr<PreferencesStore> store_;
};

}  // namespace velqor
