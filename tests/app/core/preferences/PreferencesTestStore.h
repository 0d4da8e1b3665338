#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/core/preferences/AwaitTask.h"
#include "core/preferences/PreferencesStore.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeSecureStore.h"

namespace velqor::testing::preferences {

// A plain store and a secure store in memory, and the opened store over them.
struct PreferencesTestStore {
    std::shared_ptr<FakePreferenceStore> plain = std::make_shared<FakePreferenceStore>();
    std::shared_ptr<FakeSecureStore> secure = std::make_shared<FakeSecureStore>();

    std::shared_ptr<PreferencesStore> open(QStringList secretKeys = SecretPreferenceKeys::all()) {
        auto opened = awaitTask(PreferencesStore::open(plain, secure, std::move(secretKeys)));
        EXPECT_TRUE(opened.has_value());
        return opened ? *opened : nullptr;
    }
};

}  // namespace velqor::testing::preferences
