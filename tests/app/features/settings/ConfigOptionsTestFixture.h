/*
 * Builds a provider container over fake preference stores and a fake timer, so that option tests
 * can fill the stores, open the container and then read or change options through it.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"

namespace velqor::testing {

// A container over in-memory preference stores. Put stored values into
// `platform.plain` / `platform.secure` before calling `open()`.
class ConfigOptionsTestFixture : public ::testing::Test {
  protected:
    void open() { ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider))); }

    ProviderContainer& container() { return holders; }

    SingboxConfigOption document() { return container().read(ConfigOptions::singboxConfigOptions); }

    template <class H, class V>
    void update(const H& holder, V value) {
        runTask(container().notifier(holder).update(std::move(value)));
    }

    // The container takes its override and scheduler from these two, so they are declared first
    // and are destroyed after it.
    FakePlatformRegistry platform;
    FakeTimerScheduler scheduler;
    ProviderContainer holders{{platform.override()}, {}, &scheduler};
};

}  // namespace velqor::testing
