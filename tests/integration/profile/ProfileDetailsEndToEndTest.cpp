/*
 * Adds a profile through the repository, opens its details page by clicks, edits and saves it,
 * then compares the database row and the configuration file with what the edit should have
 * changed. SetUp() brings up directories, preferences, app information and the core before it asks
 * for the repository. openDetailsByEdit() mounts the window and returns the page's model, which a
 * test uses to follow the state of the form; clickSave() and waitClosed() finish the edit. The row
 * and the file are read only after the page has closed, when the save is through.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <string>

#include "bootstrap/RouterInputOverrides.h"
#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/db/DbProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/logger/LogRoot.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/Holders.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ProfileDetailsNotifierProvider.h"
#include "features/profile/widget/ProfileDetailsPageModel.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/LogAndToastRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingLogPrinter.h"
#include "support/RootViewDriver.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// The profile details page in the application's window, offscreen, over the
// core library on this run's core port and a subscription served
// on a loopback port, reached as a user reaches it: from the home page of a
// wide window to the profiles page, then the tile's menu and its "Edit". The
// page saves through the real repository and the core, and closes.

namespace velqor {
namespace {

using testing::LoopbackHttpServer;
using testing::processEventsUntil;
using testing::runTask;

// The order of the fields matters. The platform registry has to exist before the container that
// takes its override, and the server and the repository, declared after the container, are
// destroyed before it.
class ProfileDetailsEndToEndTest : public ::testing::Test, protected testing::RootViewDriver {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        // Each step is awaited before the next. The directories in particular must be resolved,
        // because their value is read directly below to build the path of the configuration files.
        runTask(holders.future(appDirectoriesProvider));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        runTask(holders.future(appInfoProvider));
        runTask(holders.read(tavrinCoreServiceProvider)->init(), 20000);
        repository = runTask(holders.future(profileRepositoryProvider));
        configs = holders.read(appDirectoriesProvider).value()->workingDir + "/configs";
        recorded.watchToasts(holders);
    }
    void TearDown() override { unmount(); }

    // From the home page of a wide window to the profiles page, then the
    // menu of the only tile and its "Edit"; waits for the details form.
    ProfileDetailsPageModel* openDetailsByEdit() {
        showHome(holders);
        // A failed assertion inside showHome() only leaves that function, so the flag is checked
        // here before anything is clicked in a window that may not be there.
        if (::testing::Test::HasFatalFailure()) {
            return nullptr;
        }
        click(QStringLiteral("profilesButton"));
        // This helper returns a pointer, and the ASSERT macros work only in void functions. It
        // therefore records failures with EXPECT and returns null, which the tests check.
        EXPECT_TRUE(processEventsUntil([&] { return shownItems("profileTile").size() == 1; },
                                       appearLimitMs))
            << location().toStdString();
        // value(0) gives null for an empty list, where an index would be out of range.
        auto* tile = shownItems(QStringLiteral("profileTile")).value(0);
        if (tile == nullptr) {
            return nullptr;
        }
        auto* button = shownItem(tile, QStringLiteral("profileActionButton"));
        clickItem(button);
        // The wait also stores the entry it finds, so the item clicked below is the one that ended
        // the wait.
        QQuickItem* edit = nullptr;
        EXPECT_TRUE(processEventsUntil(
            [&] { return (edit = shownItemWithText(QStringLiteral("Edit"))) != nullptr; },
            appearLimitMs));
        // Once the menu has opened, the click reaches the entry.
        settle();
        clickItem(edit);
        EXPECT_TRUE(processEventsUntil([&] { return shownItem("profileDetailsList") != nullptr; },
                                       appearLimitMs))
            << location().toStdString() << "; " << warnings().toStdString();
        auto* page = shownItem("profileDetailsPage");
        // The page is used only after its transition has ended, since a click aimed at a moving
        // item could miss it.
        EXPECT_TRUE(processEventsUntil([&] { return page && !inTransition(page); }));
        return page ? page->findChild<ProfileDetailsPageModel*>() : nullptr;
    }
    ProfileDetailsNotifier& details(const QString& id) {
        return holders.notifier(profileDetailsNotifierProvider(id));
    }
    void clickSave() {
        auto* save = shownItem("profileDetailsSave");
        ASSERT_NE(save, nullptr);
        // The button may become enabled a little after the edit, and a click on a disabled button
        // would save nothing.
        ASSERT_TRUE(processEventsUntil([&] { return save->isEnabled(); }));
        clickItem(save);
    }
    // The page closes on the profiles page after its toast.
    void waitClosed() {
        ASSERT_TRUE(processEventsUntil([&] { return shownItem("profileDetailsPage") == nullptr; },
                                       appearLimitMs))
            << location().toStdString();
        EXPECT_TRUE(recorded.toasts.contains(QStringLiteral("Profile saved successfully")));
        EXPECT_EQ(location(), QStringLiteral("/profiles"));
    }

    // Reads the row straight from the database, past the repository, as text by column name. A
    // null column becomes "NULL", which keeps it apart from an empty string. If there is no such
    // row the map is empty, and at() in a test then throws.
    std::map<QString, QString> row(const QString& id) {
        const auto result = runTask(holders.read(dbProvider)->run([id](DbConnection& c) {
            return c.select(QStringLiteral("SELECT * FROM profile_entries WHERE id = ?"), {id});
        }));
        EXPECT_TRUE(result);
        std::map<QString, QString> columns;
        if (result && !result->empty()) {
            const auto& found = result->front();
            for (int i = 0; i < found.size(); ++i) {
                columns[found.columns().at(i)] =
                    found.at(i).isNull() ? QStringLiteral("NULL") : found.at(i).toString();
            }
        }
        return columns;
    }
    // Takes the row inserted last, by rowid, and does not look at the active column. That is
    // enough here because each test adds a single profile. With no row the result is an empty
    // string.
    QString activeId() { return row0()["id"]; }
    std::map<QString, QString> row0() {
        const auto result = runTask(holders.read(dbProvider)->run([](DbConnection& c) {
            return c.select(QStringLiteral("SELECT id FROM profile_entries ORDER BY rowid DESC"));
        }));
        std::map<QString, QString> columns;
        if (result && !result->empty()) {
            columns[QStringLiteral("id")] = result->front().at(0).toString();
        }
        return columns;
    }
    // A file that cannot be opened reads as empty, the same as an empty file.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the core makes of `document`, parsed on its own.
    QByteArray coreParse(const QString& document) {
        // The scratch directory is deleted when this function returns, so the output is read into
        // memory before that.
        QTemporaryDir scratch;
        const QString in = scratch.filePath(QStringLiteral("in.json"));
        const QString out = scratch.filePath(QStringLiteral("out.json"));
        QFile file(in);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.toUtf8());
        // Closing writes out what is still buffered; the core opens the file by its path and must
        // find the whole document.
        file.close();
        // The output path comes first and the input path second.
        const auto parsed =
            runTask(holders.read(tavrinCoreServiceProvider)->validateConfigByPath(out, in), 20000);
        EXPECT_TRUE(parsed) << parsed.error().toStdString();
        return readFile(out);
    }
    // Gives the messages alone, so a test can look for an exact line without regard to the rest of
    // the record.
    QStringList logLines() const {
        QStringList lines;
        for (const auto& record : recorded.printer->records) {
            lines << record.message;
        }
        return lines;
    }

    // Declared before the holders: it records their teardown too.
    testing::LogAndToastRecorder recorded;
    testing::FakePlatformRegistry platform;
    // The overrides are built in a lambda that runs while the fixture is being constructed, which
    // is why it may use only fields declared above it.
    ProviderContainer holders{[this] {
        // As start-up does: the profile routes follow the stored profiles.
        auto overrides = RouterInputOverrides::all();
        overrides.push_back(platform.override());
        overrides.push_back(environmentProvider.overrideWithValue(Environment::prod));
        return overrides;
    }()};
    // Every path gets the same reply of two links, so the path in a test affects the stored
    // address but not the content.
    LoopbackHttpServer server{[](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply::ok(
            "vless://6e1c8a4f-93d2-4b7e-8c05-d2a9f61b3e70@a.example:443#A\n"
            "trojan://pw@b.example:443#B\n");
    }};
    std::shared_ptr<ProfileRepository> repository;
    QString configs;
};

TEST_F(ProfileDetailsEndToEndTest, ANameChangeRewritesTheRowAndTheConfigurationAndClosesThePage) {
    // Added before the window is mounted, so the profiles page shows exactly the one tile that
    // openDetailsByEdit() waits for.
    const auto added =
        runTask(repository->upsertRemote(server.url("/sub.txt").toString())(), 20000);
    ASSERT_TRUE(added) << added.error().toString().toStdString();
    const QString id = activeId();
    ASSERT_FALSE(id.isEmpty());

    auto* page = openDetailsByEdit();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->profileId(), id);
    // Copied now because the notifier is gone once the page has closed. It is the reduced
    // document, with the outbounds and no route section, and serves as the reference for the file
    // after the save.
    const QString reduced = details(id).details()->configContent;
    EXPECT_TRUE(reduced.startsWith(QStringLiteral("{\"outbounds\": [")));
    EXPECT_FALSE(reduced.contains(QStringLiteral("\"route\"")));

    auto* name =
        shownItem(shownItem("profileDetailsName"), QStringLiteral("customTextFormFieldInput"));
    ASSERT_NE(name, nullptr);
    clickItem(name);
    // Key events go to the item with the focus, so typing waits until the field has it.
    ASSERT_TRUE(processEventsUntil([&] { return name->hasActiveFocus(); }));
    // Selects the old name, so that the typed one replaces it and is not added to it.
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    for (const char key : std::string("Renamed")) {
        QTest::keyClick(view.get(), key);
    }
    ASSERT_TRUE(processEventsUntil([&] { return page->canSave(); }));
    clickSave();
    waitClosed();

    const auto stored = row(id);
    EXPECT_EQ(stored.at("name"), QStringLiteral("Renamed"));
    EXPECT_TRUE(stored.at("user_override").contains(QStringLiteral("\"name\":\"Renamed\"")))
        << stored.at("user_override").toStdString();
    const QByteArray file = readFile(configs + "/" + id + ".json");
    // Only the name was changed, so the saved file must match, byte for byte, what the core makes
    // of the untouched document.
    EXPECT_EQ(file, coreParse(reduced));
    EXPECT_FALSE(file.contains("\"route\""));
    // The profiles page shows the new name, and the page's holder went with
    // the page.
    EXPECT_TRUE(processEventsUntil([&] {
        // The count is checked first, so front() is never called on an empty list.
        const auto tiles = shownItems(QStringLiteral("profileTile"));
        return tiles.size() == 1 && tiles.front()->property("name") == QStringLiteral("Renamed");
    }));
    EXPECT_TRUE(
        processEventsUntil([&] { return !holders.exists(profileDetailsNotifierProvider(id)); }));
}

// A profile without a user override keeps its name and gets none when only
// its document changes: a pasted profile named "VLESS" stays "VLESS". The
// last edit comes right before "Save", before the editor has reported it.
TEST_F(ProfileDetailsEndToEndTest, AJsonOnlySaveKeepsThePastedName) {
    // The name comes from the part after "#" in the pasted link.
    const auto added = runTask(
        repository->addLocal(
            QStringLiteral("vless://6e1c8a4f-93d2-4b7e-8c05-d2a9f61b3e70@a.example:443#VLESS"))(),
        20000);
    ASSERT_TRUE(added) << added.error().toString().toStdString();
    const QString id = activeId();
    const QString nameBefore = row(id).at("name");
    ASSERT_EQ(nameBefore, QStringLiteral("VLESS"));

    auto* page = openDetailsByEdit();
    ASSERT_NE(page, nullptr);
    auto* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    // The first outbound is expanded so that its tag gets a row of its own; the edit below asserts
    // that this row exists.
    editor->toggle(editor->rowOf(QStringLiteral("[config, outbounds, 0]")));
    const QString path = QStringLiteral("[config, outbounds, 0, tag]");
    const auto editTag = [&](const QString& tag) {
        // The row is looked up again for each edit, since row numbers depend on what is expanded.
        // The commit names the value by its path.
        const int tagRow = editor->rowOf(path);
        ASSERT_GE(tagRow, 0);
        editor->beginEdit(tagRow, false);
        editor->setEditText(tag);
        editor->commitEdit(path, false);
    };
    // The first edit is there to enable the save button. The second can then be followed by a
    // click at once, with no wait that would give the editor time to report it.
    editTag(QStringLiteral("first-tag"));
    ASSERT_TRUE(processEventsUntil([&] { return page->canSave(); }));
    editTag(QStringLiteral("edited-tag"));
    clickSave();
    waitClosed();

    // Compared letter for letter with the logged message, so the two have to be changed together.
    // It shows that the save took the branch without a user override.
    EXPECT_TRUE(logLines().contains(
        QStringLiteral("Updaing profile content with \"userOverride\" == null")));
    const auto stored = row(id);
    EXPECT_EQ(stored.at("name"), QStringLiteral("VLESS"));
    EXPECT_EQ(stored.at("user_override"), QStringLiteral("NULL"));
    // The text of the second edit must be in the file; if the save had used only what was reported
    // before the click, "first-tag" could be there instead.
    EXPECT_TRUE(readFile(configs + "/" + id + ".json").contains("edited-tag"));
}

}  // namespace
}  // namespace velqor
