#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/db/DbProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/notification/InAppNotificationController.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/notification/Toast.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakePlatformRegistry.h"
#include "support/LoopbackHttpServer.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor::testing {

// What the tests of adding profiles over the core share: a loopback
// server answering every subscription with `body` and `headers` (404 under
// /missing; `hold` stops an answer after its first bytes), the holders over a
// fake platform registry in the production environment with a recording
// dialog notifier, and the real repository, parser and storage. The core
// library stays loaded for the whole process. Header-only: for the tests
// that link the application.
//
//   class MyTest : public ::testing::Test, protected testing::ProfilesOverCore {
//       void SetUp() override { ASSERT_TRUE(openProfiles()); }
//   };
class ProfilesOverCore {
  public:
    static constexpr auto kTwoLinks = "vless://id@a.example:443#A\ntrojan://pw@b.example:443#B\n";

    // `front` goes before the shared overrides (the feature bindings), `more`
    // after them.
    explicit ProfilesOverCore(std::vector<Override> more = {}, std::vector<Override> front = {})
        : holders(overrides(std::move(front), std::move(more))) {}
    ProfilesOverCore(const ProfilesOverCore&) = delete;
    ProfilesOverCore& operator=(const ProfilesOverCore&) = delete;

    // Opens the directories, the preferences, the app's information and the
    // core, and keeps the profile folder in `configs`. False when the server
    // does not listen or the preferences do not open.
    bool openProfiles() {
        if (!server.isListening()) {
            return false;
        }
        runTask(holders.future(appDirectoriesProvider));
        if (!runTask(holders.future(preferencesStoreProvider))) {
            return false;
        }
        runTask(holders.future(appInfoProvider));
        runTask(holders.read(tavrinCoreServiceProvider)->init());
        configs = holders.read(appDirectoriesProvider).value()->workingDir + "/configs";
        return true;
    }

    // Records the texts of the app's toasts in `toasts`; the app's controller.
    InAppNotificationController* recordToasts() {
        auto* notifications = holders.read(inAppNotificationControllerProvider).get();
        QObject::connect(notifications, &InAppNotificationController::toastRequested, &context,
                         [this](const Toast& toast) { toasts << toast.message; });
        return notifications;
    }

    FakeDialogNotifier& dialogs() {
        return static_cast<FakeDialogNotifier&>(holders.notifier(dialogNotifierProvider));
    }

    // Every column of every stored profile row, by column name, in insertion
    // order.
    std::vector<std::map<QString, QString>> rows() {
        const auto result = runTask(holders.read(dbProvider)->run([](DbConnection& c) {
            return c.select(QStringLiteral("SELECT * FROM profile_entries ORDER BY rowid"));
        }));
        EXPECT_TRUE(result);
        std::vector<std::map<QString, QString>> out;
        for (const auto& row : result.value_or(std::vector<DbRow>{})) {
            std::map<QString, QString> columns;
            for (int i = 0; i < row.size(); ++i) {
                columns[row.columns().at(i)] =
                    row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).toString();
            }
            out.push_back(columns);
        }
        return out;
    }

    // The work files a profile write leaves in the profile folder.
    QStringList workFiles() const {
        return QDir(configs)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QStringLiteral(".tmp.json"));
    }

    FakePlatformRegistry platform;
    ProviderContainer holders;
    QByteArray body = kTwoLinks;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hold = false;
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request& request) {
        if (request.target.startsWith("/missing")) {
            return LoopbackHttpServer::Reply::withStatus(404);
        }
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Reply::ok(body);
        reply.headers = headers;
        return hold ? reply.heldAfter(4) : reply;
    }};
    QString configs;
    QStringList toasts;
    QObject context;

  private:
    std::vector<Override> overrides(std::vector<Override> front, std::vector<Override> more) {
        front.push_back(platform.override());
        front.push_back(environmentProvider.overrideWithValue(Environment::prod));
        front.push_back(dialogNotifierProvider.overrideWith(
            [] { return std::make_unique<FakeDialogNotifier>(); }));
        front.insert(front.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
        return front;
    }
};

}  // namespace velqor::testing
