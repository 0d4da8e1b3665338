#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "core/async/FireAndForget.h"
#include "core/logger/ConsolePrinter.h"
#include "features/profile/notifier/AddProfileNotifierProvider.h"
#include "support/EventLoop.h"
#include "support/ProfilesOverCore.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

// Adding profiles by hand end to end: the add holder over the real
// repository and parser, downloading from a loopback server, with the
// core checking and writing the profile files.

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

class AddProfileOverCoreTest : public ::testing::Test, protected testing::ProfilesOverCore {
  protected:
    void SetUp() override {
        ASSERT_TRUE(openProfiles());
        recordToasts();
    }

    AddProfileNotifier& adder() { return holders.notifier(addProfileNotifierProvider); }
    void paste(const QString& text) { runTask(adder().addClipboard(text), 20000); }
    AsyncValue<std::optional<std::monostate>> state() {
        return holders.read(addProfileNotifierProvider);
    }
    QStringList alertTitles() {
        QStringList titles;
        for (const auto& alert : dialogs().alerts) {
            titles << alert.type;
        }
        return titles;
    }

    Subscription keep = holders.subscribe(addProfileNotifierProvider);
};

TEST_F(AddProfileOverCoreTest, ALinksNameWinsOverTheSubscriptionTitle) {
    headers = {{"profile-title", "Server Title"}};
    paste(server.url("/sub").toString() + "?name=My%20VPN");
    ASSERT_EQ(rows().size(), 1u) << alertTitles().join(',').toStdString();
    const auto row = rows()[0];
    EXPECT_EQ(row.at("name"), "My VPN");
    EXPECT_EQ(row.at("type"), "remote");
    EXPECT_EQ(row.at("active"), "1");
    EXPECT_EQ(row.at("user_override"),
              R"({"version":1,"name":"My VPN","isAutoUpdateDisable":false,"updateInterval":null,)"
              R"("enableWarp":null,"enableFragment":null})");
    EXPECT_TRUE(state().isData() && state().value() && *state().value());
    EXPECT_EQ(toasts, QStringList{"Profile saved successfully"});
    EXPECT_TRUE(dialogs().alerts.empty());

    // Without a name the link stores no override.
    paste(server.url("/other").toString());
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[1].at("user_override"), "NULL");
    EXPECT_EQ(rows()[1].at("name"), "Server Title");
}

TEST_F(AddProfileOverCoreTest, ADeepLinkAddsItsUrlAndAnotherSchemeIsContent) {
    paste("sing-box://import?url=" + server.url("/sub2").toString() + "&name=Deep");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].target, "/sub2");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].at("url"), server.url("/sub2").toString());
    EXPECT_EQ(rows()[0].at("name"), "Deep");

    // An unknown scheme is not a link: the text goes to the core as content,
    // which rejects it, and nothing is downloaded.
    paste("nekobox://import?url=" + server.url("/sub3").toString());
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(state().hasError());
    EXPECT_EQ(alertTitles(), QStringList{"Failed to add profile"});
}

TEST_F(AddProfileOverCoreTest, PastedContentBecomesOneLocalProfile) {
    struct Case {
        const char* what;
        QString text;
    };
    const std::vector<Case> cases{
        {"link lines", kTwoLinks},
        {"Base64 of link lines", QString::fromLatin1(QByteArray(kTwoLinks).toBase64())},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        paste(cases[i].text);
        ASSERT_EQ(rows().size(), i + 1) << alertTitles().join(',').toStdString();
        const auto row = rows().back();
        EXPECT_EQ(row.at("type"), "local");
        // The second paste finds "A" taken and gets a digit appended.
        EXPECT_EQ(row.at("name").left(1), "A");
        EXPECT_EQ(row.at("name").size(), i == 0 ? 1 : 2) << row.at("name").toStdString();
        EXPECT_EQ(row.at("active"), "1");
        QFile file(configs + "/" + row.at("id") + ".json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        EXPECT_TRUE(stored.contains("a.example") && stored.contains("b.example"));
    }
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(dialogs().alerts.empty());
    EXPECT_EQ(toasts.size(), 2);
}

TEST_F(AddProfileOverCoreTest, AnEmptyPasteIsDecidedByTheCore) {
    paste(QString());
    EXPECT_FALSE(adder().isAdding());
    EXPECT_TRUE(server.requests.isEmpty());
    // The core finds no outbound in empty content.
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(alertTitles(), QStringList{"Failed to add profile"});
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(AddProfileOverCoreTest, AStoredLinkIsRefreshedAndKeepsItsActiveFlag) {
    const QString first = server.url("/first").toString();
    paste(first);
    paste(server.url("/second").toString());
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[0].at("active"), "0") << "the newer profile took over";
    const QString before = rows()[0].at("last_update");

    paste(first);
    const auto after = rows();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].at("active"), "0");
    EXPECT_EQ(after[1].at("active"), "1");
    EXPECT_GT(after[0].at("last_update"), before);
    EXPECT_EQ(toasts.size(), 3);
}

TEST_F(AddProfileOverCoreTest, APasteWhileLoadingIsIgnoredAndCancelLeavesNothing) {
    hold = true;
    auto running = SharedTask<void>(adder().addClipboard(server.url("/held").toString()));
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 1; }, 10000));
    EXPECT_TRUE(adder().isAdding());
    paste(server.url("/again").toString());
    paste(kTwoLinks);
    EXPECT_EQ(server.requests.size(), 1) << "no second request while loading";

    // Cancel: the holder is reset at once and the download stops.
    holders.invalidate(addProfileNotifierProvider);
    EXPECT_TRUE(state().isData());
    EXPECT_FALSE(state().value().has_value() && *state().value());
    EXPECT_TRUE(runTask(running, 10000));
    processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(dialogs().alerts.empty()) << alertTitles().join(',').toStdString();
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(',').toStdString();
    EXPECT_FALSE(state().hasError());

    // The next add is accepted.
    hold = false;
    paste(server.url("/after").toString());
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(AddProfileOverCoreTest, AnAddThatGoesOnAfterAResetStillReportsWithoutEndingANewerOne) {
    // Content has no download to cancel: it goes on and reports later.
    auto content = SharedTask<void>(adder().addClipboard(kTwoLinks));
    EXPECT_TRUE(adder().isAdding());
    holders.invalidate(addProfileNotifierProvider);
    EXPECT_FALSE(adder().isAdding());
    hold = true;
    auto link = SharedTask<void>(adder().addClipboard(server.url("/newer").toString()));
    EXPECT_TRUE(adder().isAdding());
    EXPECT_TRUE(runTask(content, 20000));
    EXPECT_EQ(toasts, QStringList{"Profile saved successfully"});
    EXPECT_TRUE(adder().isAdding()) << "the newer add still shows its progress";
    holders.invalidate(addProfileNotifierProvider);
    EXPECT_TRUE(runTask(link, 10000));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(dialogs().alerts.empty());
}

TEST_F(AddProfileOverCoreTest, ALinksPasswordIsInNoLogLine) {
    testing::ScopedLogRecorder log;
    const QString base = QStringLiteral("http://alice:s3cret@127.0.0.1:%1").arg(server.port());
    paste(base + "/sub?token=s3cret");
    paste(base + "/missing");
    paste("sing-box://import?url=" + QUrl::toPercentEncoding(base + "/missing"));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(alertTitles().size(), 2);
    QStringList lines;
    for (const auto& record : log.records()) {
        lines << ConsolePrinter::formatLine(record);
    }
    EXPECT_FALSE(lines.filter(QStringLiteral("adding profile, url: [")).isEmpty());
    EXPECT_FALSE(lines.filter(QStringLiteral("failed to add profile")).isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("s3cret")).isEmpty())
        << lines.filter(QStringLiteral("s3cret")).join('\n').toStdString();
}

}  // namespace
}  // namespace velqor
