/*
 * Sets up the about page's tests so that the update check runs its real HTTP client against a
 * loopback server, while the clipboard and the address launcher are fakes. SetUp publishes the
 * fakes and fills info, runs the base set-up and then calls restart, which builds a container from
 * the members. A test that changes info calls restart again before it makes a page. A change to
 * reply needs no restart, because the server's handler reads it on each request.
 */
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "app/features/settings/widget/SettingsPagesFixture.h"
#include "core/app_info/AppInfoProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "features/about/widget/AboutPageModel.h"
#include "features/app_update/data/AppUpdateRepositoryProvider.h"
#include "features/app_update/notifier/AppUpdateNotifierProvider.h"
#include "support/FakeClipboard.h"
#include "support/FakeUrlLauncher.h"
#include "support/LoopbackHttpServer.h"

namespace velqor::testing {

// The pre-release stands first, so a check that simply took the first entry would offer 9.0.0-beta
// instead of 9.0.0.
inline const QByteArray kAboutReleases =
    R"([{"tag_name":"v9.0.0-beta","prerelease":true,"published_at":"2025-01-01T00:00:00Z","html_url":"https://r.example/9b"},)"
    R"({"tag_name":"v9.0.0","prerelease":false,"published_at":"2025-01-01T00:00:00Z","html_url":"https://r.example/9"}])";

// The about page over a loopback release feed, a fake clipboard and a fake
// address launcher; the running build is 2.1.0 of the general channel.
class AboutPageFixture : public SettingsPagesFixture {
  protected:
    void SetUp() override {
        // Published ahead of the base set-up, so that anything it builds from the registry can
        // already find the fakes.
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
                    // The factory holds its own copies of the client pointer and the address;
                    // "owner" and "repo" end up in the path /repos/owner/repo/releases.
                    return std::make_shared<AppUpdateRepositoryImpl>(
                        client, api, QStringLiteral("owner"), QStringLiteral("repo"));
                }),
        });
        // Both futures run to their end here, so a page made afterwards does not meet values that
        // are still loading.
        runTask(holders->future(appInfoProvider));
        runTask(holders->future(appDirectoriesProvider));
        // The fresh container has its own toast overlay.
        recorded.watchToasts(*holders);
    }

    QStringList titles(const PreferencePageModel& page) {
        QStringList list;
        // The cast is unchecked and relies on each entry of tiles() being a PreferenceTile.
        for (auto* object : page.tiles()) {
            list << static_cast<PreferenceTile*>(object)->title();
        }
        return list;
    }

    // Lets a test wait for the end of a check whose page is already gone.
    bool idle() { return !holders->notifier(appUpdateNotifierProvider).checking(); }

    // Declared before the server, so it outlives the server whose handler reads it.
    LoopbackHttpServer::Reply reply = LoopbackHttpServer::Reply::ok(kAboutReleases);
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request&) { return reply; }};
    std::shared_ptr<AppHttpClient> client =
        std::make_shared<AppHttpClient>(std::chrono::seconds(5), QStringLiteral("Velqor/2.1.0"));
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    QTemporaryDir workDir;
    AppInfoEntity info;
};

}  // namespace velqor::testing
