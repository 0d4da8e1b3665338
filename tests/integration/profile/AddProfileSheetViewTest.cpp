/*
 * Drives the add-profile sheet through clicks, property writes and handed-over links, then checks
 * the server's requests, the stored rows, the toasts and the alerts. The fixture stores signed-in
 * values and publishes a fake clipboard and link service before the profiles open; mount() then
 * shows the root view, and open() or a handed link brings up the sheet. What the loopback server
 * answers comes from the shared body, headers and hold fields, so a test sets them before the step
 * that triggers a download. Waits poll for a visible result, and a null sheet() is how the tests
 * see that the sheet has closed.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

#include "bootstrap/FeatureBindings.h"
#include "core/async/FireAndForget.h"
#include "core/async/ReplaySubject.h"
#include "core/notification/InAppNotificationController.h"
#include "core/state/Holders.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/notifier/AccountSessionLinkProvider.h"
#include "features/app/widget/RootView.h"
#include "features/common/notifier/BottomSheetsNotifier.h"
#include "features/common/widget/AddProfileSheetModel.h"
#include "features/common/widget/DialogHost.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/profile/notifier/AddProfileNotifierProvider.h"
#include "features/proxy/data/ProxyRepositoryProvider.h"
#include "platform/links/DeepLinkService.h"
#include "support/EventLoop.h"
#include "support/FakeClipboard.h"
#include "support/FakeConnectionRepository.h"
#include "support/FakeMacosTunHelperService.h"
#include "support/FakeProxyRepository.h"
#include "support/ProfilesOverCore.h"
#include "support/QuietSessionLink.h"
#include "support/RootViewDriver.h"
#include "support/RunTask.h"

// The add-profile sheet in the signed-in root view, offscreen, clicked by
// object name, over the real profile repository downloading from a loopback
// server and the core. Every test fails on any QML warning.

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// The operating system's links, handed over by the test.
class HandedLinks : public platform::DeepLinkService {
  public:
    // Keeps only the latest handler. Tests that hand over links poll the handler field first,
    // because hand() silently drops a link while it is empty.
    void setLinkHandler(LinkHandler next) override { handler = std::move(next); }
    void setRaiseHandler(RaiseHandler) override {}
    void hand(const QString& link) {
        if (handler) {
            handler(link);
        }
    }
    LinkHandler handler;
};

// Replaces the providers these tests do not exercise with fakes, and core service initialisation
// with null. The profile providers are not in the list, so adding a profile still goes through the
// real ones.
std::vector<Override> sheetOverrides() {
    return {
        coreServiceInitProvider.overrideWithValue(nullptr),
        accountSessionLinkProvider.overrideWithValue(std::make_shared<testing::QuietSessionLink>()),
        connectionRepositoryProvider.overrideWithValue(
            std::make_shared<testing::FakeConnectionRepository>()),
        macosTunHelperServiceProvider.overrideWithValue(
            std::make_shared<testing::FakeMacosTunHelperService>()),
        proxyRepositoryProvider.overrideWithValue(std::make_shared<testing::FakeProxyRepository>()),
    };
}

class AddProfileSheetViewTest : public ::testing::Test,
                                protected testing::ProfilesOverCore,
                                protected testing::RootViewDriver {
  protected:
    AddProfileSheetViewTest() : ProfilesOverCore(sheetOverrides(), featureBindings()) {
        // The default reply is one link, so a successful add gives one row. The header asks for an
        // update every 12 hours, which the interval test relies on: 12 * 3600 = 43200 seconds for
        // a profile that sets no interval of its own.
        body = "vless://id@a.example:443#A\n";
        headers = {{"profile-update-interval", "12"}};
    }

    void SetUp() override {
        // The services and the signed-in values are in place before openProfiles() and before
        // mount(), which waits for the home page and so needs a signed-in user.
        platform.registry.publish<platform::Clipboard>(clipboard);
        platform.registry.publish<platform::DeepLinkService>(links);
        platform.secure->values.insert(QStringLiteral("jwt_token"), QStringLiteral("T1"));
        platform.secure->values.insert(QStringLiteral("user_email"),
                                       QStringLiteral("user@example.com"));
        ASSERT_TRUE(openProfiles());
        // As start-up does: the window shows the toasts of the app's own
        // notification controller.
        notifications = recordToasts();
    }

    // Runs before the fixture's destructor, so the view goes while the clipboard, the links and
    // the providers it uses still exist.
    void TearDown() override { unmount(); }

    // Has to come before open() and before any lookup by object name, since those search the
    // mounted view. The final settle() lets the page come to rest before the first click.
    void mount() {
        mountRoot(holders, QSize(868, 668), notifications);
        view->show();
        ASSERT_TRUE(processEventsUntil([&] { return shown("homePage"); }, appearLimitMs));
        settle();
    }
    // The call is started and not awaited; the dialog appearing is the signal to go on. The wait
    // accepts any open dialog, so an earlier sheet has to be closed first. With a link the sheet
    // starts adding by itself, without one it waits for a click.
    void open(std::optional<QString> link = std::nullopt) {
        fireAndForget(holders.notifier(bottomSheetsNotifierProvider).showAddProfile(link), "test");
        ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }, appearLimitMs));
        settle();
    }

    // Returns the last dialog in the host's list, whatever its kind, and null when there is no
    // host or no open dialog. Use openSheets() where the kind matters, for instance when an alert
    // may be open too.
    QObject* sheet() {
        auto* host = find<DialogHost>(QStringLiteral("dialogHost"));
        const auto open = host ? host->openDialogs() : QList<QObject*>{};
        return open.isEmpty() ? nullptr : open.last();
    }
    // The add-profile sheets now open.
    int openSheets() {
        auto* host = find<DialogHost>(QStringLiteral("dialogHost"));
        int count = 0;
        // The cast gives null for a dialog with another kind of model, so each popup adds 1 or 0
        // and alerts are not counted.
        for (auto* popup : host ? host->openDialogs() : QList<QObject*>{}) {
            count += qobject_cast<AddProfileSheetModel*>(
                         popup->property("model").value<QObject*>()) != nullptr;
        }
        return count;
    }
    // Null when no dialog is open or when the last one is not an add-profile sheet, so callers
    // make sure that the sheet is there before they use the result.
    AddProfileSheetModel* model() {
        auto* popup = sheet();
        return popup
                   ? qobject_cast<AddProfileSheetModel*>(popup->property("model").value<QObject*>())
                   : nullptr;
    }
    // A missing item reads as an empty string, so a comparison with a real text fails with a
    // message instead of crashing.
    QString text(const QString& name) {
        auto* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    // Writes the whole text property at once, replacing what was there. No key events are sent and
    // the field needs no focus.
    void type(const QString& field, const QString& value) {
        auto* item = find(field);
        ASSERT_NE(item, nullptr) << field.toStdString();
        item->setProperty("text", value);
    }
    // Adds through the manual form (already open) and waits for the row.
    void addManually(const QString& name, const QString& path) {
        type(QStringLiteral("nameField"), name);
        type(QStringLiteral("urlField"), server.url(path).toString());
        // The count is taken before the click, so the wait is for exactly one more row, whatever
        // earlier adds have left. On a timeout the number of alerts is printed, which tells a
        // refused add from a slow one.
        const auto before = rows().size();
        click(QStringLiteral("addManualButton"));
        ASSERT_TRUE(processEventsUntil([&] { return rows().size() == before + 1; }, 20000))
            << dialogs().alerts.size();
        ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }, appearLimitMs));
    }

    // Shared with the platform registry: the test changes or reads the same objects that the app
    // gets.
    std::shared_ptr<testing::FakeClipboard> clipboard = std::make_shared<testing::FakeClipboard>();
    std::shared_ptr<HandedLinks> links = std::make_shared<HandedLinks>();
    InAppNotificationController* notifications = nullptr;
};

TEST_F(AddProfileSheetViewTest, TheClipboardButtonAddsToastsAndClosesTheSheet) {
    clipboard->content = server.url("/clip").toString();
    mount();
    open();
    EXPECT_TRUE(shown(QStringLiteral("add_manually_button")));
    // The options' fixed height: s + 84 with s = (W - 64) / 3.
    const double width = sheet()->property("width").toDouble();
    // The height follows from the width: a sheet 364 wide would give (364 - 64) / 3 + 84 = 184.
    // Reading the width from the sheet keeps the check independent of the window size.
    EXPECT_DOUBLE_EQ(sheet()->property("height").toDouble(), (width - 64) / 3 + 84);
    click(QStringLiteral("add_from_clipboard_button"));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }, 20000));
    // One click leads to one download, one row and one toast; a repeated add would show up in one
    // of these.
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(toasts, QStringList{"Profile saved successfully"});

    // Opened again while the add's success is still held, it stays open.
    open();
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(shown(QStringLiteral("add_from_clipboard_button")));
    model()->close();
}

TEST_F(AddProfileSheetViewTest, TheFreeSwitchAddsItsSectionAndHelpExplains) {
    mount();
    open();
    // Taken before the switch is turned, as the base for the later comparison: the free section
    // must add exactly 180 to it.
    const double closed = sheet()->property("height").toDouble();
    EXPECT_FALSE(shown(QStringLiteral("freeEmptyText")));
    click(QStringLiteral("freeSwitch"));
    ASSERT_TRUE(
        processEventsUntil([&] { return shown(QStringLiteral("freeEmptyText")); }, appearLimitMs));
    EXPECT_EQ(text(QStringLiteral("freeEmptyText")), "No free subscription was found");
    EXPECT_DOUBLE_EQ(sheet()->property("height").toDouble(), closed + 180);
    // The switch outlives the form.
    click(QStringLiteral("add_manually_button"));
    // Going into the manual form and back must leave the switch on, so the section is visible
    // again without another click.
    click(QStringLiteral("closeManualButton"));
    EXPECT_TRUE(shown(QStringLiteral("freeEmptyText")));
    model()->close();
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }, appearLimitMs));
}

TEST_F(AddProfileSheetViewTest, AGivenLinkIsAddedByItselfButNotWhileAnotherAddRuns) {
    mount();
    // No button is clicked here. The sheet takes the link, adds it and closes, all by itself.
    open(server.url("/given").toString());
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }, 20000));
    // An assertion that stops the test, because the next line indexes the first request.
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].target, "/given");
    EXPECT_EQ(toasts, QStringList{"Profile saved successfully"});

    // Another add runs when the sheet opens with a link: the sheet shows its
    // progress and adds nothing itself.
    hold = true;
    // The task is kept so that the test can wait for its end after the cancel. It is started on
    // the notifier directly, outside any sheet, which makes it the other add that the sheet finds
    // running.
    auto running = SharedTask<void>(holders.notifier(addProfileNotifierProvider)
                                        .addClipboard(server.url("/running").toString()));
    open(server.url("/second").toString());
    EXPECT_TRUE(shown(QStringLiteral("addingProfileText")));
    EXPECT_EQ(text(QStringLiteral("addingProfileText")), "Adding profile...");
    // The sheet's own add would come 200 ms after it opened, on the system
    // clock: real time passes for the add that must not come.
    testing::processEventsFor(600);
    // The two requests are the one for "/given" and the one for "/running"; "/second" must never
    // reach the server.
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests.last().target, "/running");

    // Cancel goes back to the options without an alert.
    click(QStringLiteral("cancelAddButton"));
    EXPECT_TRUE(shown(QStringLiteral("add_from_clipboard_button")));
    // The hold is still set at this point, so the add has to end through the cancel. Waiting for
    // it first makes the checks below cover whatever it did on its way out.
    EXPECT_TRUE(runTask(running, 10000));
    settle();
    EXPECT_TRUE(dialogs().alerts.empty());
    // The single row is the one from "/given"; the cancelled add leaves none.
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(server.requests.size(), 2);
    model()->close();
}

TEST_F(AddProfileSheetViewTest, TheManualFormChecksItsFieldsOnlyOnAdd) {
    mount();
    open();
    click(QStringLiteral("add_manually_button"));
    type(QStringLiteral("urlField"), QStringLiteral("not a link"));
    // Both fields are looked up once and read again after each click, so this also relies on a
    // failed check keeping the form open.
    auto* nameField = find(QStringLiteral("nameField"));
    auto* urlField = find(QStringLiteral("urlField"));
    EXPECT_EQ(urlField->property("errorText").toString(), "") << "not while typing";
    click(QStringLiteral("addManualButton"));
    // One click reports both fields together: the name was never filled in, and the text typed as
    // the URL is not a link.
    EXPECT_EQ(nameField->property("errorText").toString(), "Name is required");
    EXPECT_EQ(urlField->property("errorText").toString(), "Invalid URL");
    // The second round swaps the cases. An empty URL gives the same error as a malformed one,
    // while a name of two spaces counts as filled in and clears the earlier error.
    type(QStringLiteral("urlField"), QString());
    type(QStringLiteral("nameField"), QStringLiteral("  "));
    click(QStringLiteral("addManualButton"));
    EXPECT_EQ(nameField->property("errorText").toString(), "") << "spaces pass";
    EXPECT_EQ(urlField->property("errorText").toString(), "Invalid URL");
    // A form with an invalid field must not start a download.
    EXPECT_TRUE(server.requests.isEmpty());
    model()->close();
}

TEST_F(AddProfileSheetViewTest, TheSliderSetsTheIntervalAndTheSwitchKeepsIt) {
    mount();
    // One pass through the manual form: the slider value, whether automatic updates are switched
    // off, and the two columns expected in the row. Both are strings because rows() is compared as
    // text, with "NULL" for an empty column.
    struct Case {
        const char* name;
        int hours;
        bool disable;
        QString override_;
        QString interval;
    };
    // The interval column is in seconds. 30 hours give 30 * 3600 = 108000. Zero means no choice,
    // so the override holds null and the header's 12 hours apply, giving 43200. With updates off
    // the column is NULL, yet the override still keeps the 30.
    const std::vector<Case> cases{
        {"Mine", 30, false,
         R"({"version":1,"name":"Mine","isAutoUpdateDisable":false,"updateInterval":30,)"
         R"("enableWarp":null,"enableFragment":null})",
         "108000"},
        {"Zero", 0, false,
         R"({"version":1,"name":"Zero","isAutoUpdateDisable":false,"updateInterval":null,)"
         R"("enableWarp":null,"enableFragment":null})",
         "43200"},
        {"Off", 30, true,
         R"({"version":1,"name":"Off","isAutoUpdateDisable":true,"updateInterval":30,)"
         R"("enableWarp":null,"enableFragment":null})",
         "NULL"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        click(QStringLiteral("add_manually_button"));
        auto* slider = find(QStringLiteral("intervalSlider"));
        ASSERT_NE(slider, nullptr);
        slider->setProperty("value", c.hours);
        settle();
        // Both cases with 30 pass here before the switch is touched: 30 hours read as 24 + 6. Zero
        // reads as "Auto".
        if (c.hours == 30) {
            EXPECT_EQ(text(QStringLiteral("intervalText")), "1 day 6 hours");
        } else {
            EXPECT_EQ(text(QStringLiteral("intervalText")), "Auto");
        }
        // The switch is turned after the slider is set, so the 30 expected in the override shows
        // that hiding the section does not reset the value.
        if (c.disable) {
            click(QStringLiteral("disableAutoUpdateSwitch"));
            // The section folds away in an animation.
            EXPECT_TRUE(processEventsUntil(
                [&] { return find(QStringLiteral("intervalSection"))->height() == 0; },
                appearLimitMs))
                << find(QStringLiteral("intervalSection"))->height();
        }
        // The counter rises before it is used, so the links end in "/manual1", "/manual2" and
        // "/manual3" and each case has one of its own.
        addManually(QString::fromLatin1(c.name), QStringLiteral("/manual%1").arg(++n));
        const auto row = rows().back();
        EXPECT_EQ(row.at("name"), c.name);
        EXPECT_EQ(row.at("user_override"), c.override_);
        EXPECT_EQ(row.at("update_interval"), c.interval);
    }
}

// A profile link the operating system hands over while signed in reaches the
// sheet through the router, and the sheet fetches it by itself.
TEST_F(AddProfileSheetViewTest, ADeepLinkWhileSignedInOpensTheSheetWhichFetchesIt) {
    mount();
    // The handler is set some time after the view appears; a link handed over earlier would be
    // lost.
    ASSERT_TRUE(processEventsUntil([&] { return bool(links->handler); }, appearLimitMs));
    const QString subscription = server.url("/sub2").toString();
    // The subscription address is appended as it is, and the stored row must hold exactly the same
    // string.
    links->hand("sing-box://import?url=" + subscription);
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }, appearLimitMs));
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 1; }, 20000));
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[0].target, "/sub2");
    // The row is read only once the sheet has closed, which is the sign that the add is complete.
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }, 20000));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].at("url"), subscription);
}

// Links that come while the sheet is open go into that sheet: one failed
// link leaves it open with its alert, the next one takes its place (the
// manual form gives way to the options), and a link that comes while the
// sheet adds another one cancels that add and is added instead.
TEST_F(AddProfileSheetViewTest, ALinkWhileTheSheetIsOpenReplacesItsContent) {
    mount();
    ASSERT_TRUE(processEventsUntil([&] { return bool(links->handler); }, appearLimitMs));
    const auto hand = [&](const char* path) {
        links->hand("sing-box://import?url=" + server.url(path).toString());
    };
    // This download is meant to fail. The alert shows that the failure has been handled, and the
    // request still counts in the totals below.
    hand("/missing/first");
    ASSERT_TRUE(processEventsUntil([&] { return dialogs().alerts.size() == 1; }, 20000));
    settle();
    EXPECT_EQ(openSheets(), 1) << "a failed link leaves its sheet open";
    // The manual form is opened on purpose: the next link must replace it with the progress view
    // in the same sheet.
    click(QStringLiteral("add_manually_button"));
    ASSERT_TRUE(shown(QStringLiteral("nameField")));

    hold = true;
    hand("/held");
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 2; }, 20000));
    EXPECT_EQ(server.requests[1].target, "/held");
    ASSERT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("addingProfileText")); },
                                   appearLimitMs));
    EXPECT_EQ(openSheets(), 1);

    // Released before the third link is handed over, so that its download can finish while the one
    // for "/held" is being abandoned.
    hold = false;
    hand("/third");
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 3; }, 20000));
    EXPECT_EQ(server.requests[2].target, "/third");
    // At most one, because the third add may already have finished and closed the sheet by now.
    // What must not happen is a second sheet for the new link.
    EXPECT_LE(openSheets(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }, 20000));
    // A cancelled add would still write its row: give it the time to.
    testing::processEventsFor(600);
    ASSERT_EQ(rows().size(), 1u) << "the held add was cancelled";
    EXPECT_EQ(rows()[0].at("url"), server.url("/third").toString());
    // Still only the alert of the first link: replacing a running add is not reported as an error.
    EXPECT_EQ(dialogs().alerts.size(), 1u);
    EXPECT_EQ(toasts, QStringList{"Profile saved successfully"});
}

}  // namespace
}  // namespace velqor
