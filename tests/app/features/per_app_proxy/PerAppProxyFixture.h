/*
 * Gives per-app proxy tests a provider container whose database is a real SQLite file in a
 * temporary folder and whose platform services are fakes. The fakes are published when the fixture
 * is constructed, and SetUp then waits for the preferences and starts to collect toasts. A test
 * seeds rows, drives the providers, and reads back the table, the fakes or the toasts.
 */
#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/db/Db.h"
#include "core/db/DbProvider.h"
#include "core/db/tables/AppProxyEntriesCompanion.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/notification/Toast.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileSelector.h"
#include "support/FakeInstalledAppLister.h"
#include "support/FakePlatformRegistry.h"
#include "support/RunTask.h"

namespace velqor::testing {

// A container over a database in a temporary folder, the preference fakes,
// a fake clipboard, file dialogs and installed-application lister, and the
// toasts shown.
class PerAppProxyFixture : public ::testing::Test {
  protected:
    // Publishes the same shared objects that the fixture keeps, so a test can set up a fake or
    // inspect it after the container has used it. It runs before SetUp, the first place where the
    // container is read.
    PerAppProxyFixture() {
        platform.registry.publish<platform::Clipboard>(clipboard);
        platform.registry.publish<platform::FileSelector>(files);
        platform.registry.publish<platform::InstalledAppLister>(lister);
    }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The preference store loads asynchronously, so it is awaited before anything that may
        // need it is read.
        ASSERT_TRUE(runTask(container.future(preferencesStoreProvider)));
        // With context as the receiver, the connection ends when context is destroyed, and the
        // lambda cannot run on a fixture that is being taken apart.
        QObject::connect(container.read(inAppNotificationControllerProvider).get(),
                         &InAppNotificationController::toastRequested, &context,
                         [this](const Toast& toast) { toasts.push_back(toast); });
    }

    // Writes to the table directly, so a test can start from any flags. A failed ASSERT leaves
    // only this helper, not the calling test.
    void seed(AppProxyMode mode, const std::map<QString, qint64>& rows) {
        for (const auto& [name, flags] : rows) {
            auto inserted = runTask(db->run([mode, name = name, flags = flags](DbConnection& c) {
                return c.insert(AppProxyEntriesCompanion::insert(mode, name, flags));
            }));
            ASSERT_TRUE(inserted);
        }
    }

    // Name -> flags of one mode's rows.
    std::map<QString, qint64> rows(AppProxyMode mode) {
        auto selected = runTask(db->run([mode](DbConnection& c) {
            return c.select(
                QStringLiteral("SELECT pkg_name, flags FROM app_proxy_entries WHERE mode = ?"),
                {appProxyModeName(mode)});
        }));
        EXPECT_TRUE(selected);
        std::map<QString, qint64> out;
        for (const auto& row : *selected) {
            out[*row.at(0).text()] = *row.at(1).integer();
        }
        return out;
    }

    QTemporaryDir dir;
    std::shared_ptr<Db> db = std::make_shared<Db>(dir.filePath(QStringLiteral("db.sqlite")));
    FakePlatformRegistry platform;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFileSelector> files = std::make_shared<FakeFileSelector>();
    std::shared_ptr<FakeInstalledAppLister> lister = std::make_shared<FakeInstalledAppLister>();
    // Built after the platform and the database because the overrides use both. Providers that
    // read the database get the same one that seed and rows work on.
    ProviderContainer container{{platform.override(), dbProvider.overrideWithValue(db)}};
    std::vector<Toast> toasts;
    // Declared last, so it is destroyed first, and the toast connection is cut while toasts still
    // exists.
    QObject context;
};

}  // namespace velqor::testing
