/*
 * Runs the list members of PerAppProxy and the busy flag against stored rows, a clipboard, file
 * dialogs, toasts and the log that the fixture supplies. Tests seed rows for the include or
 * exclude list, fetch a member by mode through member(), run an action to its end with runTask and
 * compare the rows left behind. A member without a mode refuses changes to a list but can export
 * and import both lists together. User marks and automatic marks share one number per row, so
 * several tests check that changing one kind leaves the other in place.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "PerAppProxyFixture.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/model/PerAppProxyBackupJson.h"
#include "features/per_app_proxy/notifier/AppProxyLoading.h"
#include "features/per_app_proxy/notifier/PerAppProxyProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

using namespace velqor;
using velqor::testing::LogCapture;
using velqor::testing::processEventsUntil;
using velqor::testing::runTask;

namespace {

using enum AppProxyMode;
using Rows = std::map<QString, qint64>;

class PerAppProxyTest : public velqor::testing::PerAppProxyFixture {
  protected:
    // Subscribes once for each mode and keeps the subscription in the map, so the member stays in
    // use for the whole test and its state goes on updating. The first request for a mode creates
    // an inactive entry, which the check below then fills.
    PerAppProxy& member(std::optional<AppProxyMode> mode) {
        auto& subscription = subscriptions[mode];
        if (!subscription.isActive()) {
            subscription = container.subscribe(perAppProxyProvider(mode));
        }
        return container.notifier(perAppProxyProvider(mode));
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the file
    // cannot be opened, the result is empty and the caller's comparison fails as well.
    QByteArray readFile(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The file is closed when the function returns, so the bytes are on disk before a test imports
    // them.
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives an empty string when there was no toast, so a missing toast fails the comparison
    // instead of reading from an empty list.
    QString lastToast() const { return toasts.empty() ? QString() : toasts.back().message; }

    // Belongs to the derived class, so the subscriptions end before the fixture's container is
    // destroyed.
    std::map<std::optional<AppProxyMode>, Subscription> subscriptions;
};

// The exact text of a backup without marks: both lists are present, indented by two spaces, with
// no line break at the end.
const char* kEmptyBackup =
    "{\n  \"include\": {\n    \"selected\": [],\n    \"deselected\": []\n  },\n"
    "  \"exclude\": {\n    \"selected\": [],\n    \"deselected\": []\n  }\n}";

TEST_F(PerAppProxyTest, TheMemberWithoutAModeIsEmptyAndRefusesListOperations) {
    seed(include, {{"a", 1}});
    LogCapture log;
    auto& none = member(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return none.state().isData(); }));
    EXPECT_TRUE(none.state().value()->isEmpty());

    // Each refused action returns false and must leave the seeded row alone. The attempts are
    // still logged, and the log texts are matched with the spelling the code uses.
    EXPECT_FALSE(runTask(none.updatePkg(QStringLiteral("a"))));
    EXPECT_FALSE(runTask(none.clearAll()));
    EXPECT_FALSE(runTask(none.clearAutoSelected()));
    EXPECT_FALSE(runTask(none.revertForceDeselection()));
    EXPECT_EQ(rows(include), (Rows{{"a", 1}}));
    EXPECT_EQ(log.linesWith("Updationg a status").size(), 1);
    EXPECT_EQ(log.linesWith("Clearing all items").size(), 1);
    // Without a mode there is no list to map, so the applications must not be listed at all.
    EXPECT_EQ(lister->calls, 0);
}

TEST_F(PerAppProxyTest, AListMemberMapsTheInstalledApplicationsRowsAndFollowsWrites) {
    lister->names = {"a", "b"};
    seed(include, {{"a", 4}, {"other", 1}});
    auto& list = member(include);
    ASSERT_TRUE(processEventsUntil([&] { return list.state().isData(); }));
    // The state joins the two sources: "other" has a row but is not installed, and "b" is
    // installed but has no row, so neither appears.
    EXPECT_EQ(*list.state().value(), (AppProxyPkgs{{"a", 4}}));

    ASSERT_TRUE(runTask(list.updatePkg(QStringLiteral("a"))));
    ASSERT_TRUE(runTask(list.updatePkg(QStringLiteral("b"))));
    ASSERT_TRUE(processEventsUntil([&] {
        // Toggling adds the user mark to what is there: "a" goes from 4 to 5, and "b", which had
        // no row, gets 1. The state follows the stored rows through the event loop, hence the
        // wait.
        return list.state().value() == AppProxyPkgs{{"a", 5}, {"b", 1}};
    }));
}

TEST_F(PerAppProxyTest, AListMemberIsInErrorWhenTheApplicationsCannotBeListed) {
    lister->failure = QStringLiteral("cannot list");
    auto& list = member(exclude);
    // Waits for loading to end rather than for an error, so an unexpected success fails at the
    // next assertion instead of running into the time limit.
    ASSERT_TRUE(processEventsUntil([&] { return !list.state().isLoading(); }));
    ASSERT_TRUE(list.state().hasError());
    EXPECT_TRUE(list.state().error()->text.contains("cannot list"));
}

TEST_F(PerAppProxyTest, ClipboardRoundTripRestoresUserMarksAndKeepsAutomaticOnes) {
    seed(include, {{"a", 1}, {"b", 6}, {"c", 4}, {"d", 5}});
    seed(exclude, {{"x", 2}});
    auto& none = member(std::nullopt);
    // The member without a mode writes both lists into one document.
    ASSERT_TRUE(runTask(none.exportClipboard()));
    EXPECT_EQ(lastToast(), "Added to clipboard successfully");
    const QString text = *clipboard->content;
    const auto decoded = PerAppProxyBackupJson::decode(text);
    ASSERT_TRUE(decoded);
    // Flags 4 stand in no list, 5 under selected, 6 under deselected.
    QStringList selected = decoded->include.selected;
    // The order of names inside a list is not part of what this test checks, so they are sorted
    // before the comparison.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"a", "d"}));
    EXPECT_EQ(decoded->include.deselected, QStringList{"b"});
    EXPECT_EQ(decoded->exclude, (PerAppProxyBackupMode{{}, {"x"}}));

    // The user changes things, then restores the backup.
    auto& list = member(include);
    // Changes one selected, one deselected and one unknown application, so the import has
    // something to undo in each case.
    ASSERT_TRUE(runTask(list.updatePkg(QStringLiteral("a"))));
    ASSERT_TRUE(runTask(list.updatePkg(QStringLiteral("b"))));
    ASSERT_TRUE(runTask(list.updatePkg(QStringLiteral("new"))));
    ASSERT_TRUE(runTask(none.importClipboard()));
    EXPECT_EQ(lastToast(), "Imported successfully");
    // Import replaces the user marks and leaves the automatic ones. "new" had a user mark alone
    // and disappears, "b" returns to 6, and "c" keeps its 4 although the backup does not mention
    // it.
    EXPECT_EQ(rows(include), (Rows{{"a", 1}, {"b", 6}, {"c", 4}, {"d", 5}}));
    EXPECT_EQ(rows(exclude), (Rows{{"x", 2}}));
}

TEST_F(PerAppProxyTest, TheEmptyBackupTextIsExact) {
    auto& none = member(std::nullopt);
    ASSERT_TRUE(runTask(none.exportClipboard()));
    EXPECT_EQ(*clipboard->content, QString::fromUtf8(kEmptyBackup));
}

TEST_F(PerAppProxyTest, ClipboardImportsThatFailOrCutOneList) {
    seed(include, {{"a", 1}});
    seed(exclude, {{"x", 1}, {"y", 5}});
    auto& list = member(include);
    LogCapture log;

    // A number stands where a name is expected, so decoding fails and no row may change.
    clipboard->content = QStringLiteral(R"({"include": {"selected": [1]}})");
    EXPECT_FALSE(runTask(list.importClipboard()));
    EXPECT_EQ(lastToast(), "Failed to import");
    EXPECT_EQ(log.linesWith("error importing from clipboard").size(), 1);
    EXPECT_EQ(rows(include), (Rows{{"a", 1}}));

    clipboard->content.reset();
    // Removes the earlier toast, which has the same text, so that the check below can be met only
    // by a new one.
    toasts.clear();
    EXPECT_FALSE(runTask(list.importClipboard()));
    EXPECT_EQ(lastToast(), "Failed to import");

    // Only "include": the exclude list loses every user mark.
    clipboard->content = QStringLiteral(R"({"include": {"selected": ["b"]}})");
    ASSERT_TRUE(runTask(list.importClipboard()));
    // The import goes through the include member but replaces the marks of both lists. In include,
    // "a" is lost and "b" gets 1. In exclude, "x" goes from 1 to nothing and "y" from 5 to 4.
    EXPECT_EQ(rows(include), (Rows{{"b", 1}}));
    EXPECT_EQ(rows(exclude), (Rows{{"y", 4}}));
}

TEST_F(PerAppProxyTest, ARefusedClipboardSuggestsTheFile) {
    // Makes the clipboard turn the text down, which must lead to a single hint towards the file
    // export, not to an error toast.
    clipboard->refusal = QStringLiteral("too large");
    auto& none = member(std::nullopt);
    EXPECT_FALSE(runTask(none.exportClipboard()));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "Content too large. Use export file instead");
    EXPECT_EQ(toasts[0].type, NotificationType::info);
    EXPECT_EQ(toasts[0].duration, std::chrono::seconds(5));
}

TEST_F(PerAppProxyTest, FileRoundTripAndRefusedFiles) {
    seed(include, {{"a", 1}, {"c", 6}});
    auto& none = member(std::nullopt);
    // The test does not create these folders itself, so the export has to make them before it
    // writes.
    const QString path = dir.filePath(QStringLiteral("new/folder/backup.json"));
    files->savePath = path;
    ASSERT_TRUE(runTask(none.exportFile()));
    EXPECT_EQ(lastToast(), "JSON file created successfully");
    ASSERT_EQ(files->saveRequests.size(), 1);
    EXPECT_EQ(files->saveRequests[0].suggestedName, "per-app proxy.json");
    EXPECT_EQ(files->saveRequests[0].extensions, QStringList{"json"});
    const QByteArray bytes = readFile(path);
    // The file holds the backup text as one JSON string, not as an object. It therefore begins
    // with a quotation mark, and the line breaks and inner quotation marks are escaped.
    EXPECT_TRUE(bytes.startsWith("\"{\\n  \\\"include\\\""));

    // Changes "a" after the export, so the successful import below must really restore its mark.
    ASSERT_TRUE(runTask(member(include).updatePkg(QStringLiteral("a"))));
    files->openPath = path;
    ASSERT_TRUE(runTask(none.importFile()));
    EXPECT_EQ(lastToast(), "Imported successfully");
    EXPECT_EQ(rows(include), (Rows{{"a", 1}, {"c", 6}}));

    // A file holding the document as a plain object is refused.
    const QString plain = dir.filePath(QStringLiteral("plain.json"));
    // encode gives the bare object text. Without the outer JSON string that toFileBytes would add,
    // the import has to reject it and leave the rows as they were.
    writeFile(plain, PerAppProxyBackupJson::encode({{{"z"}, {}}, {}}).toUtf8());
    files->openPath = plain;
    LogCapture log;
    EXPECT_FALSE(runTask(none.importFile()));
    EXPECT_EQ(lastToast(), "Failed to import");
    EXPECT_EQ(log.linesWith("error importing config options from json file").size(), 1);
    EXPECT_EQ(rows(include), (Rows{{"a", 1}, {"c", 6}}));

    // A missing file and a cancelled dialog fail the same way.
    files->openPath = dir.filePath(QStringLiteral("missing.json"));
    toasts.clear();
    EXPECT_FALSE(runTask(none.importFile()));
    EXPECT_EQ(lastToast(), "Failed to import");
    // An empty path is how the file dialog reports that the user cancelled.
    files->openPath.reset();
    toasts.clear();
    EXPECT_FALSE(runTask(none.importFile()));
    EXPECT_EQ(lastToast(), "Failed to import");
}

// The suffix has to be exactly ".json" in lower case, at the end and after a non-empty name. Both
// a wrong name and a cancelled dialog return false without a toast, unlike a cancelled import,
// which reports a failure.
TEST_F(PerAppProxyTest, ExportFileWritesNothingWithoutAJsonPath) {
    auto& none = member(std::nullopt);
    for (const QString name : {"backup.txt", "backup.JSON", ".json", "backup.json.bak"}) {
        SCOPED_TRACE(name.toStdString());
        files->savePath = dir.filePath(name);
        EXPECT_FALSE(runTask(none.exportFile()));
        EXPECT_FALSE(QFile::exists(dir.filePath(name)));
    }
    files->savePath.reset();
    EXPECT_FALSE(runTask(none.exportFile()));
    EXPECT_TRUE(toasts.empty());
}

TEST_F(PerAppProxyTest, AutoSelectionFindsNothingAndChangesNothing) {
    runTask(container.notifier(ConfigOptions::region).update(Region::ir));
    // A copy of the stored preferences, taken after the region is set. Comparing it later proves
    // that a selection that finds nothing records neither a region nor a time.
    const auto before = platform.plain->values;
    LogCapture log;
    EXPECT_FALSE(runTask(member(include).applyAutoSelection()));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "Auto selection not found, region \"ir\"");
    EXPECT_EQ(toasts[0].duration, std::chrono::seconds(5));
    EXPECT_EQ(platform.plain->values, before);
    EXPECT_EQ(log.linesWith("Performming auto selection").size(), 1);

    // Without a mode and with per-app proxy off there is no list to ask for.
    toasts.clear();
    // Here the toast speaks of a failure, not of a missing selection, because without a mode no
    // list can be chosen.
    EXPECT_FALSE(runTask(member(std::nullopt).applyAutoSelection()));
    EXPECT_EQ(lastToast(), "Auto selection failed");
}

TEST_F(PerAppProxyTest, ClearingEmptiesTheRecordedAutomaticSelection) {
    runTask(container.notifier(PerAppProxyPreferences::autoAppsSelectionRegion).update(Region::ir));
    runTask(container.notifier(PerAppProxyPreferences::autoAppsSelectionLastUpdate)
                .update(QDateTime::currentDateTime()));
    seed(include, {{"a", 4}, {"b", 5}});
    seed(exclude, {{"a", 4}});
    auto& list = member(include);

    ASSERT_TRUE(runTask(list.clearAutoSelected()));
    // Clearing the automatic marks affects this member's list alone: "a" at 4 is removed and "b"
    // goes from 5 to 1, while the exclude list keeps its 4. The recorded region and time are
    // cleared with them.
    EXPECT_EQ(rows(include), (Rows{{"b", 1}}));
    EXPECT_EQ(rows(exclude), (Rows{{"a", 4}}));
    EXPECT_EQ(container.read(PerAppProxyPreferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_EQ(container.read(PerAppProxyPreferences::autoAppsSelectionLastUpdate), std::nullopt);

    // Records a region again, because the previous step cleared it and clearAll must be seen to
    // reset it too.
    runTask(container.notifier(PerAppProxyPreferences::autoAppsSelectionRegion).update(Region::cn));
    ASSERT_TRUE(runTask(list.clearAll()));
    EXPECT_TRUE(rows(include).empty());
    EXPECT_EQ(rows(exclude), (Rows{{"a", 4}}));
    EXPECT_EQ(container.read(PerAppProxyPreferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_EQ(platform.plain->values.value("auto_apps_selection_region"),
              platform::PreferenceValue(QString()));
}

TEST_F(PerAppProxyTest, TheBusyFlagIsClearedHoweverTheActionEnds) {
    std::vector<bool> states;
    // The final argument makes the listener report the current value at once, which accounts for
    // the first false in the recorded states.
    auto subscription = container.listen(
        appProxyLoadingProvider,
        [&](const std::optional<bool>&, const bool& next) { states.push_back(next); }, true);
    auto& loading = container.notifier(appProxyLoadingProvider);

    auto result = runTask(loading.doAsync<int>([]() -> QCoro::Task<int> { co_return 7; }));
    EXPECT_EQ(result, 7);
    // The flag is raised before the action starts and lowered after it ends, and the action's own
    // result is passed through.
    EXPECT_EQ(states, (std::vector<bool>{false, true, false}));

    EXPECT_THROW(runTask(loading.doAsync<void>([]() -> QCoro::Task<void> {
                     // The co_return after the throw is never reached, but it makes the lambda a
                     // coroutine. Without it the exception would leave the call directly instead
                     // of travelling through the task.
                     throw std::runtime_error("failed");
                     co_return;
                 })),
                 std::runtime_error);
    // The exception reaches the caller, and the flag has gone through true and back to false once
    // more on the way.
    EXPECT_EQ(states, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_FALSE(loading.loading());
}

}  // namespace
