/*
 * Follows the update prompt from the bytes of an appcast to the dialog on screen. The first tests
 * cover reading the feed and forming its address; the fixture then serves a feed from a loopback
 * server and runs the prompt against it. A test sets info and feed, calls start() to rebuild the
 * holders with them, and then calls prompt() or attaches a model. Dialogs that were opened collect
 * in window.shown and stay there after they close, so the list also counts past dialogs.
 */
#include <gtest/gtest.h>

#include "app/features/settings/widget/SettingsPagesFixture.h"
#include "core/app_info/AppInfoProvider.h"
#include "features/app_update/data/AppcastReader.h"
#include "features/app_update/notifier/UpdatePromptNotifierProvider.h"
#include "features/app_update/notifier/UpdatePromptProvider.h"
#include "features/app_update/widget/UpdatePromptModel.h"
#include "features/common/widget/NewVersionDialogModel.h"
#include "support/EventLoop.h"
#include "support/LoopbackHttpServer.h"
#include "support/RefusingPort.h"

namespace velqor::testing {
namespace {

// Builds a feed with one item per platform. The argument fills both places marked %1, the Linux
// link and its short version. The macOS item is fixed at 99.0.0, so picking the wrong platform's
// item would show up as a wrong version.
QByteArray appcast(const char* linuxVersion) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Velqor</title>
    <item>
      <title>macOS</title>
      <link>https://r.example/mac</link>
      <enclosure url="https://r.example/velqor.dmg" sparkle:os="macos" sparkle:version="99.0.0"/>
    </item>
    <item>
      <title>Linux</title>
      <link>https://r.example/%1</link>
      <sparkle:version>1</sparkle:version>
      <enclosure url="https://r.example/velqor.deb" sparkle:os="linux" sparkle:shortVersionString="%1" length="1"/>
    </item>
  </channel>
</rss>)")
        .arg(QString::fromUtf8(linuxVersion))
        .toUtf8();
}

TEST(AppcastReaderTest, ReadsTheItemsOfEachPlatform) {
    const auto items = AppcastReader::read(appcast("9.0.0"));
    ASSERT_EQ(items.size(), 2u);
    // The macOS enclosure has no short version, so its sparkle:version is used. The Linux item has
    // both, and there the short version wins over the plain 1.
    EXPECT_EQ(items[0], (AppcastItem{"macos", "99.0.0", "https://r.example/mac"}));
    EXPECT_EQ(AppcastReader::itemFor(items, "linux"),
              (AppcastItem{"linux", "9.0.0", "https://r.example/9.0.0"}));
    // A platform without an item gives no value, not the item of another platform.
    EXPECT_FALSE(AppcastReader::itemFor(items, "windows"));

    // Unusable feeds give an empty list, not an error. The oversized one starts with kMaxBytes + 1
    // spaces, so it is past the limit before its first tag.
    const std::pair<const char*, QByteArray> empty[] = {
        {"empty", QByteArray()},
        {"not XML", QByteArray("{\"items\":[]}")},
        {"no items", QByteArray("<rss><channel><title>x</title></channel></rss>")},
        {"too large", QByteArray(AppcastReader::kMaxBytes + 1, ' ') + appcast("9.0.0")},
    };
    for (const auto& [name, feed] : empty) {
        EXPECT_TRUE(AppcastReader::read(feed).empty()) << name;
    }
    // A broken tail keeps the items read before it.
    QByteArray broken = appcast("9.0.0");
    // The added item closes its link with a different tag name, so the XML breaks inside a third
    // item. That item is dropped and the two complete ones remain.
    broken.replace("</channel>", "<item><link>x</lnk></item></channel>");
    EXPECT_EQ(AppcastReader::read(broken).size(), 2u);
}

TEST(UpdatePromptConfigTest, NamesTheAppcastOfTheMainBranch) {
    // The slash at the end of the base address is not doubled in the result.
    EXPECT_EQ(UpdatePromptConfig::appcastAt("https://raw.example/", "owner", "repo"),
              QUrl("https://raw.example/owner/repo/main/appcast.xml"));
    // Owner and name become path segments, so an empty text, a dot-dot, a slash, a question mark,
    // a line break or a letter outside ASCII in either one makes the whole address empty.
    for (const auto& [owner, name] :
         std::vector<std::pair<QString, QString>>{{"", "repo"},
                                                  {"owner", ""},
                                                  {"..", "repo"},
                                                  {"a/b", "repo"},
                                                  {"owner", "r?x"},
                                                  {"owner\n", "repo"},
                                                  {"owner", "r\u00e9po"}}) {
        EXPECT_TRUE(UpdatePromptConfig::appcastAt("https://raw.example", owner, name).isEmpty())
            << owner.toStdString() << "/" << name.toStdString();
    }
}

// The prompt over a loopback appcast, with the running build 2.1.0.
class UpdatePromptTest : public SettingsPagesFixture {
  protected:
    // Version 2.1.0 is what the feed is compared with, and "linux" selects the feed's second item.
    void SetUp() override {
        info.name = QStringLiteral("Velqor");
        info.version = QStringLiteral("2.1.0");
        info.operatingSystem = QStringLiteral("linux");
        SettingsPagesFixture::SetUp();
    }

    // Rebuilds the holders around the given address, so a prompt made before this call no longer
    // counts. Changes to info must be made first. The app info is awaited here so that it is
    // loaded when the prompt needs it.
    void start(QUrl appcastUrl) {
        restartWith({appInfoProvider.overrideWithValue(info),
                     updatePromptProvider.overrideWithValue(
                         UpdatePromptConfig{std::move(appcastUrl), QStringLiteral("en")})});
        runTask(holders->future(appInfoProvider));
    }

    // Runs the prompt to its end (or to its dialog, which the test closes).
    void prompt() {
        auto task = SharedTask<void>(holders->notifier(updatePromptNotifierProvider)
                                         .promptOnce(holders->read(updatePromptProvider)));
        // With a dialog open the task does not end by itself, so waiting for the task alone could
        // hang. Either event ends this wait.
        processEventsUntil([&] { return task.isReady() || !window.shown.empty(); });
        // The last dialog may be one that an earlier call already closed, hence the check before
        // dismissing it.
        if (!window.shown.empty() && !window.shown.back()->isFinished()) {
            window.shown.back()->dismiss();
        }
        runTask(task);
    }

    // The server reads this member when a request arrives, so a test can replace the feed while
    // the server is running.
    QByteArray feed = appcast("9.0.0");
    LoopbackHttpServer server{
        [this](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply::ok(feed); }};
    AppInfoEntity info;
};

TEST_F(UpdatePromptTest, ANewerLinuxReleaseIsShownOncePerStart) {
    start(server.url(QStringLiteral("/owner/repo/main/appcast.xml")));
    // The root view's prompt asks as soon as it is there.
    UpdatePromptModel model;
    // Attaching is enough to start the check; the test does not call prompt() for the first
    // dialog.
    model.attach(*holders);
    ASSERT_TRUE(
        processEventsUntil([&] { return window.last<NewVersionDialogModel>() != nullptr; }));
    auto& dialog = window.shownLast<NewVersionDialogModel>();
    EXPECT_EQ(dialog.currentVersion(), "2.1.0");
    EXPECT_EQ(dialog.newVersion(), "9.0.0");
    dialog.later();

    // Again, and a second prompt as after a rebuilt root view: nothing more.
    prompt();
    UpdatePromptModel again;
    again.attach(*holders);
    // There is no event to wait for when nothing should happen, so a late dialog or request gets
    // 50 ms to appear.
    processEventsFor(50);
    EXPECT_EQ(window.shown.size(), 1u);
    // One request for three prompts shows that the later ones stop before fetching the feed, not
    // just before opening a dialog.
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.front().method, "GET");
    EXPECT_EQ(server.requests.front().target, "/owner/repo/main/appcast.xml");
}

TEST_F(UpdatePromptTest, NothingIsShownWithoutANewerReadableRelease) {
    RefusingPort refusing;
    // In "2.0.9" the lower minor number decides, although its patch number is above that of 2.1.0.
    // "v9" would be newer if its v were skipped, so it has to count as unreadable.
    const std::tuple<const char*, QByteArray, QUrl> cases[] = {
        {"same version", appcast("2.1.0"), server.url(QStringLiteral("/appcast.xml"))},
        {"older version", appcast("2.0.9"), server.url(QStringLiteral("/appcast.xml"))},
        {"unreadable version", appcast("v9"), server.url(QStringLiteral("/appcast.xml"))},
        {"not a feed", QByteArray("<html>"), server.url(QStringLiteral("/appcast.xml"))},
        {"unreachable", appcast("9.0.0"),
         QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(refusing.port()))},
        {"no address", appcast("9.0.0"), QUrl()},
    };
    for (const auto& [name, body, url] : cases) {
        feed = body;
        // A restart for each case is essential: the prompt asks once per start, so without it the
        // later cases would pass without having fetched anything.
        start(url);
        prompt();
        EXPECT_TRUE(window.shown.empty()) << name;
    }
}

TEST_F(UpdatePromptTest, OtherChannelsAskNothing) {
    // The default feed offers 9.0.0, which would open a dialog if it were fetched. The connection
    // count shows that this channel stops before reaching the network.
    info.release = Release::googlePlay;
    start(server.url(QStringLiteral("/appcast.xml")));
    prompt();
    EXPECT_TRUE(window.shown.empty());
    EXPECT_EQ(server.connections, 0);
}

}  // namespace
}  // namespace velqor::testing
