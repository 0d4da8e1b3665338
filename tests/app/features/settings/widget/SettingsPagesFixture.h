#pragma once

#include <memory>

#include "app/features/connection/notifier/ConnectionTestFixture.h"
#include "core/localization/TranslationsProvider.h"
#include "core/router/RootNavKey.h"
#include "features/common/widget/SettingInputDialogModel.h"
#include "features/common/widget/SettingPickerDialogModel.h"
#include "features/settings/widget/PreferencePageModel.h"
#include "support/FakeDialogPresenter.h"
#include "support/FakeNetworkInfo.h"

namespace velqor::testing {

// The connection fixture with window content that keeps the dialogs, a
// Wi-Fi fake and the string tree loaded: settings page models attach to it.
class SettingsPagesFixture : public ConnectionTestFixture {
  protected:
    void SetUp() override {
        platform.registry.publish<platform::NetworkInfo>(network);
        ConnectionTestFixture::SetUp();
        mount();
    }

    void mount() {
        holders->notifier(rootNavKeyProvider).setCurrentElement(&window);
        ASSERT_TRUE(runTask(holders->future(translationsProvider)));
    }

    // Starts a new container with `extra` overrides besides the fixture's.
    void restartWith(std::vector<Override> extra) {
        subscriptions.clear();
        holders.reset();
        auto all = overrides();
        for (auto& each : extra) {
            all.push_back(std::move(each));
        }
        holders = std::make_unique<ProviderContainer>(std::move(all),
                                                      std::vector<ProviderObserver*>{}, &scheduler);
        ASSERT_TRUE(runTask(holders->future(preferencesStoreProvider)));
        mount();
    }

    template <class Model>
    std::unique_ptr<Model> page() {
        auto model = std::make_unique<Model>();
        model->attach(*holders);
        return model;
    }

    // Taps `tile` and lets its dialog open; the tap's task runs on.
    SharedTask<void> tapOpen(PreferenceTile* tile) {
        EXPECT_NE(tile, nullptr);
        return SharedTask<void>(tile->tapAsync());
    }

    template <class H>
    auto value(const H& holder) {
        return holders->read(holder);
    }

    FakeDialogPresenter window;
    std::shared_ptr<FakeNetworkInfo> network = std::make_shared<FakeNetworkInfo>();
};

}  // namespace velqor::testing
