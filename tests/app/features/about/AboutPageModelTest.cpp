#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/features/settings/widget/SettingsPagesFixture.h"
#include "core/app_info/AppInfoProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "features/about/widget/AboutPageModel.h"
#include "features/app_update/data/AppUpdateRepositoryProvider.h"
#include "features/app_update/notifier/AppUpdateNotifierProvider.h"
#include "features/common/model/NewVersionDialogModel.h"
#include "support/EventLoop.h"
#include "support/FakeClipboard.h"
#include "support/FakeUrlLauncher.h"
#include "support/LoopbackHttpServer.h"

namespace velqor::testing {
namespace {

const QByteArray kReleases =
    R"([{"tag_name":"v9.0.0-beta","prerelease":true,"published_at":"2025-01-01T00:00:00Z","html_url":"https://r.example/9b"},)"
    R"({"tag_name":"v9.0.0","prerelease":false,"published_at":"2025-01-01T00:00:00Z","html_url":"https://r.example/9"}])";

// The about page over a loopback release feed, a fake clipboard and a fake
// address launcher; the running build is 2.1.0 of the general channel.
class AboutPageModelTest : public SettingsPagesFixture {
  protected:
    void SetUp() override {
        platform.registry.publish<platform::UrlLauncher>(launcher);
        platform.registry.publish<platform::Clipboard>(clipboard);
        info.name = QStringLiteral("Velqor");
        info.version = QStringLiteral("2.1.0");
        info.buildNumber = QStringLiteral("7");
        info.operatingSystem = QStringLiteral("linux");
        SettingsPagesFixture::SetUp();
        restart();
    }

    void restart() {
        const QUrl api = server.url(QStringLiteral("/"));
        restartWith({
            appInfoProvider.overrideWithValue(info),
            appDirectoriesProvider.overrideWithValue(
                Directories{workDir.path(), workDir.path(), workDir.path()}),
            appUpdateRepositoryProvider.overrideWith(
                [client = client, api](Ref) -> std::shared_ptr<AppUpdateRepository> {
                    return std::make_shared<AppUpdateRepositoryImpl>(
                        client, api, QStringLiteral("owner"), QStringLiteral("repo"));
                }),
        });
        runTask(holders->future(appInfoProvider));
        runTask(holders->future(appDirectoriesProvider));
        // The fresh container has its own toast overlay.
        receiver = std::make_unique<QObject>();
        QObject::connect(holders->read(inAppNotificationControllerProvider).get(),
                         &InAppNotificationController::toastRequested, receiver.get(),
                         [this](const Toast& toast) { toasts << toast.message; });
    }

    void TearDown() override {
        receiver.reset();
        SettingsPagesFixture::TearDown();
    }

    QStringList titles(const PreferencePageModel& page) {
        QStringList list;
        for (auto* object : page.tiles()) {
            list << static_cast<PreferenceTile*>(object)->title();
        }
        return list;
    }

    bool idle() { return !holders->notifier(appUpdateNotifierProvider).checking(); }

    LoopbackHttpServer::Reply reply = LoopbackHttpServer::Reply::ok(kReleases);
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request&) { return reply; }};
    std::shared_ptr<AppHttpClient> client =
        std::make_shared<AppHttpClient>(std::chrono::seconds(5), QStringLiteral("Velqor/2.1.0"));
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    QTemporaryDir workDir;
    AppInfoEntity info;
    std::unique_ptr<QObject> receiver;
};

TEST_F(AboutPageModelTest, ANewerReleaseOpensTheDialogWhoseUpdateNowOpensThePage) {
    auto page = this->page<AboutPageModel>();
    EXPECT_EQ(titles(*page), (QStringList{"Check for update", "Open working directory",
                                          "Terms and conditions", "Privacy policy"}));
    EXPECT_EQ(page->linksStart(), 2);
    EXPECT_EQ(page->presentVersion(), "2.1.0");

    auto* check = page->tile("Check for update");
    check->tap();
    EXPECT_TRUE(check->isBusy());
    ASSERT_TRUE(
        processEventsUntil([&] { return window.last<NewVersionDialogModel>() != nullptr; }));
    EXPECT_FALSE(check->isBusy());
    auto& dialog = window.shownLast<NewVersionDialogModel>();
    EXPECT_EQ(dialog.currentVersion(), "2.1.0");
    EXPECT_EQ(dialog.newVersion(), "9.0.0");
    dialog.updateNow();
    ASSERT_TRUE(processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
    EXPECT_EQ(launcher->launched, (QList<QUrl>{QUrl("https://r.example/9")}));
    EXPECT_FALSE(dialog.isFinished()) << "the dialog stays open";
    EXPECT_TRUE(toasts.isEmpty());
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.front().target, "/repos/owner/repo/releases");
}

TEST_F(AboutPageModelTest, OtherAnswersBecomeToasts) {
    const std::tuple<const char*, LoopbackHttpServer::Reply, QString> cases[] = {
        {"running is newest",
         LoopbackHttpServer::Reply::ok(
             R"([{"tag_name":"v2.1.0","prerelease":false,"published_at":"2025-01-01T00:00:00Z","html_url":"https://r.example/2"}])"),
         "Already using the latest version"},
        {"no body", LoopbackHttpServer::Reply::withStatus(204), "Unexpected error"},
        {"only pre-releases",
         LoopbackHttpServer::Reply::ok(
             R"([{"tag_name":"v9.0.0-rc","prerelease":true,"published_at":"2025-01-01T00:00:00Z","html_url":"https://r.example/9"}])"),
         "Unexpected error"},
    };
    for (const auto& [name, answer, toast] : cases) {
        toasts.clear();
        reply = answer;
        auto page = this->page<AboutPageModel>();
        page->tile("Check for update")->tap();
        ASSERT_TRUE(processEventsUntil([&] { return !toasts.isEmpty(); })) << name;
        EXPECT_EQ(toasts, QStringList{toast}) << name;
        EXPECT_TRUE(window.shown.empty()) << name;
    }
}

TEST_F(AboutPageModelTest, TheIgnoredReleaseStillOpensTheDialogOnAManualCheck) {
    platform.plain->values.insert(QStringLiteral("ignored_release_version"),
                                  QStringLiteral("9.0.0"));
    restart();
    auto page = this->page<AboutPageModel>();
    page->tile("Check for update")->tap();
    ASSERT_TRUE(
        processEventsUntil([&] { return window.last<NewVersionDialogModel>() != nullptr; }));
    EXPECT_TRUE(holders->read(appUpdateNotifierProvider).is<AppUpdateState::Ignored>());
}

TEST_F(AboutPageModelTest, LeavingBeforeTheCheckEndsShowsNothing) {
    reply = LoopbackHttpServer::Reply::ok(kReleases).after(std::chrono::milliseconds(200));
    auto page = this->page<AboutPageModel>();
    page->tile("Check for update")->tap();
    page.reset();
    ASSERT_TRUE(processEventsUntil([&] { return idle(); }));
    processEventsFor(50);
    EXPECT_TRUE(holders->read(appUpdateNotifierProvider).is<AppUpdateState::Available>());
    EXPECT_TRUE(window.shown.empty());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(AboutPageModelTest, ASecondTapDuringACheckStartsASecondCheck) {
    reply = LoopbackHttpServer::Reply::ok(kReleases).after(std::chrono::milliseconds(300));
    auto page = this->page<AboutPageModel>();
    auto* check = page->tile("Check for update");
    check->tap();
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 1; }));
    EXPECT_TRUE(check->isBusy());
    check->tap();
    EXPECT_EQ(lines("AppUpdateNotifier", LoggerLevel::debug).count("checking for update"), 2);
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 2; }, 10000))
        << server.connections << " connections";
    EXPECT_EQ(server.requests.back().target, "/repos/owner/repo/releases");
    ASSERT_TRUE(processEventsUntil([&] { return window.shown.size() >= 1; }));
}

TEST_F(AboutPageModelTest, OtherChannelsHaveNoCheckRow) {
    info.release = Release::googlePlay;
    restart();
    auto page = this->page<AboutPageModel>();
    EXPECT_EQ(titles(*page),
              (QStringList{"Open working directory", "Terms and conditions", "Privacy policy"}));
    EXPECT_EQ(page->linksStart(), 1);
}

TEST_F(AboutPageModelTest, CopiesTheBannerAndOpensTheWorkingDirectory) {
    auto page = this->page<AboutPageModel>();
    page->addToClipboard();
    EXPECT_EQ(clipboard->content, info.format());
    EXPECT_EQ(clipboard->content->count(QLatin1Char('\n')), 2);

    page->tile("Open working directory")->tap();
    ASSERT_TRUE(processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
    EXPECT_EQ(launcher->launched, (QList<QUrl>{QUrl::fromLocalFile(workDir.path())}));
    EXPECT_EQ(launcher->launched.front().scheme(), "file");
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(toasts.isEmpty());
}

}  // namespace
}  // namespace velqor::testing
