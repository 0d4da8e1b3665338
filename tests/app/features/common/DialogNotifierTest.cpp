/*
 * Drives the shared dialogs through the notifier with a fake presenter in place of a window, and
 * checks what each awaited call yields once its dialog ends. With a presenter mounted, a call adds
 * a model to `window.shown`; the test then acts on that model (ok, cancel, dismiss, reset,
 * choose), which ends the dialog and lets the task finish. Without one the call finishes at once
 * with an empty answer, so a test that needs a dialog mounts the window first. The call must also
 * be made before the test asks for its model. The suggestion and converter tests at the end use no
 * container and check the text rules directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/router/RootNavKey.h"
#include "core/state/Holders.h"
#include "features/common/model/SettingConverters.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/common/widget/ConfirmationDialogModel.h"
#include "features/common/widget/CustomAlertDialogModel.h"
#include "features/common/widget/DialogPresenter.h"
#include "support/FakeDialogPresenter.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::FakeTimerScheduler;
using testing::runTask;

using velqor::testing::FakeDialogPresenter;

// Starts `task`, lets it reach its dialog, closes the dialog with `close`
// and gives the task's result.
template <class T, class Close>
T closeWith(QCoro::Task<T> task, Close close) {
    // A QCoro task is move-only, so it is moved into a shared handle that stays alive while
    // `close` runs and can be awaited afterwards. `close` has to end the dialog, or the task has
    // no result to give.
    auto shared = SharedTask<T>(std::move(task));
    close();
    return runTask(shared);
}

// The members are destroyed in reverse order, so the clock outlives the container that holds its
// address. The window goes before the container; the root key drops a presenter that is destroyed,
// which WindowContentThatGoesAwayLeavesNoElement checks.
class DialogNotifierTest : public ::testing::Test {
  protected:
    FakeTimerScheduler clock;
    ProviderContainer container{{}, {}, &clock};
    FakeDialogPresenter window;

    // Called by each test rather than by the fixture, so that a test can also run without window
    // content. Until it is called, `window` exists but receives no dialogs.
    void mountWindow() { container.notifier(rootNavKeyProvider).setCurrentElement(&window); }
    DialogNotifier& dialogs() { return container.notifier(dialogNotifierProvider); }
};

// Uses mapping, validation, digit filtering and a reset action together. The counter is shared
// because the reset lambda outlives this call inside the options; the test keeps the other
// reference and reads the count from it.
SettingInputOptions<int> portOptions(std::shared_ptr<int> resets) {
    return {.title = "Mixed port",
            .initialValue = 2334,
            .mapTo = SettingConverters::toInt,
            .validator = SettingConverters::isPort,
            .onReset = [resets] { ++*resets; },
            .digitsOnly = true};
}

TEST_F(DialogNotifierTest, WithoutWindowContentEveryOperationReturnsAtOnceWithNothing) {
    // There is no mountWindow() call before this. EXPECT_FALSE covers both a plain false and an
    // empty optional, so one form serves all three calls that return a value.
    EXPECT_FALSE(runTask(dialogs().showConfirmation("Delete?", "Profile")));
    EXPECT_FALSE(runTask(dialogs().showSettingInput(portOptions(std::make_shared<int>()))));
    EXPECT_FALSE(runTask(
        dialogs().showSettingPicker<QString>("Mode", "a", {"a", "b"}, [](auto& s) { return s; })));
    // A void task carries no answer, so here the check can only speak of completion.
    EXPECT_TRUE(runTask(dialogs().showCustomAlertFromErr({"Error", std::nullopt})));
    EXPECT_TRUE(runTask(dialogs().showQrCode("data", "caption")));
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(DialogNotifierTest, ConfirmationIsTrueOnlyForOk) {
    mountWindow();
    auto task = SharedTask<bool>(dialogs().showConfirmation("Delete it?", "Delete"));
    // Message and title are both strings, so swapping them would still compile. The two checks
    // below pin the order: message first, title second.
    auto& model = window.shownLast<ConfirmationDialogModel>();
    EXPECT_EQ(model.title(), "Delete");
    EXPECT_EQ(model.message(), "Delete it?");
    model.ok();
    EXPECT_TRUE(runTask(task));

    EXPECT_FALSE(closeWith(dialogs().showConfirmation("m", "t"),
                           [&] { window.shownLast<ConfirmationDialogModel>().cancel(); }));
    EXPECT_FALSE(closeWith(dialogs().showConfirmation("m", "t"), [&] {
        window.shownLast<ConfirmationDialogModel>().dismiss();
    })) << "Escape or a click outside gives false, not nothing";
}

// A second failure of the same kind closes the open alert, so repeated
// failures (links handed one after another) leave one alert, not a pile;
// an alert of another kind stays.
TEST_F(DialogNotifierTest, AnAlertReplacesTheOpenOneOfItsKind) {
    mountWindow();
    // The five tasks are kept in variables because each has to be awaited after its own alert has
    // ended, in an order that differs from the order of opening.
    auto first = SharedTask<void>(
        dialogs().showCustomAlertFromErr({"Failed to add profile", "connection refused"}));
    auto other = SharedTask<void>(dialogs().showCustomAlertFromErr({"Connection failed", "x"}));
    // Without a detail the alert has no title and shows this string as its body. The pair of
    // "Plain" alerts checks that such alerts still count as one kind.
    auto untitled = SharedTask<void>(dialogs().showCustomAlertFromErr({"Plain", std::nullopt}));
    ASSERT_EQ(window.shown.size(), 3u);
    auto second = SharedTask<void>(
        dialogs().showCustomAlertFromErr({"Failed to add profile", "host not found"}));
    auto againUntitled =
        SharedTask<void>(dialogs().showCustomAlertFromErr({"Plain", std::nullopt}));
    // Finished models stay in the list, so a replacement adds an entry instead of reusing one: 3 +
    // 2 = 5. Entry 3 replaces entry 0, entry 4 replaces entry 2, and entry 1 has no rival.
    ASSERT_EQ(window.shown.size(), 5u);
    EXPECT_TRUE(window.shown[0]->isFinished()) << "replaced by the later add failure";
    EXPECT_FALSE(window.shown[1]->isFinished()) << "another kind stays";
    EXPECT_TRUE(window.shown[2]->isFinished());
    EXPECT_FALSE(window.shown[3]->isFinished());
    EXPECT_FALSE(window.shown[4]->isFinished());
    // Nobody pressed ok on the replaced alerts. Their tasks must still finish, or the code
    // awaiting the earlier failure would hang.
    runTask(first);
    runTask(untitled);
    // The last model is entry 4, the untitled one; entries 3 and 1 are older and have to be
    // reached by index. Each is closed before its task is awaited.
    window.shownLast<CustomAlertDialogModel>().ok();
    runTask(againUntitled);
    dynamic_cast<CustomAlertDialogModel&>(*window.shown[3]).ok();
    runTask(second);
    dynamic_cast<CustomAlertDialogModel&>(*window.shown[1]).ok();
    runTask(other);
}

TEST_F(DialogNotifierTest, AlertTitleAndBodyFollowTheDetail) {
    // The first string is the title only when a detail follows to fill the body. Without a detail
    // it moves into the body, so the alert never repeats the same text in both places.
    const auto withDetail = CustomAlertDialogModel::fromPresented({"Connection failed", "timeout"});
    EXPECT_TRUE(withDetail->hasTitle());
    EXPECT_EQ(withDetail->title(), "Connection failed");
    EXPECT_EQ(withDetail->body(), "timeout");
    const auto without = CustomAlertDialogModel::fromPresented({"Unexpected error", std::nullopt});
    EXPECT_FALSE(without->hasTitle());
    EXPECT_EQ(without->body(), "Unexpected error");

    mountWindow();
    auto task = SharedTask<void>(dialogs().showCustomAlertFromErr({"<b>x</b>", "d"}));
    EXPECT_EQ(window.shownLast<CustomAlertDialogModel>().title(), "<b>x</b>")
        << "kept as plain text";
    window.shownLast<CustomAlertDialogModel>().ok();
    EXPECT_TRUE(runTask(task));
}

TEST_F(DialogNotifierTest, PortInputRejectsOutOfRangeAndMapsDigits) {
    mountWindow();
    auto resets = std::make_shared<int>(0);

    auto rejected = SharedTask<std::optional<int>>(dialogs().showSettingInput(portOptions(resets)));
    auto& model = window.shownLast<SettingInputDialogModel>();
    // No value formatter is set, so the number 2334 appears as its plain digits.
    EXPECT_EQ(model.initialText(), "2334");
    EXPECT_TRUE(model.digitsOnly());
    // Digit filtering drops the letter and the line break and keeps the rest in order, so
    // "80a8\n0" becomes "8080".
    EXPECT_EQ(model.filterInput("80a8\n0"), "8080");
    // A refused value still ends the dialog: 70000 is above 65535, the validator says no, and the
    // task finishes with nothing instead of waiting for another try.
    model.ok("70000");
    EXPECT_EQ(runTask(rejected), std::nullopt);

    EXPECT_EQ(closeWith(dialogs().showSettingInput(portOptions(resets)),
                        [&] { window.shownLast<SettingInputDialogModel>().ok("8080"); }),
              8080);
    // The digits would read as 8080, but the port check works on the text and refuses a leading
    // zero.
    EXPECT_EQ(closeWith(dialogs().showSettingInput(portOptions(resets)),
                        [&] { window.shownLast<SettingInputDialogModel>().ok("08080"); }),
              std::nullopt);
    EXPECT_EQ(closeWith(dialogs().showSettingInput(portOptions(resets)),
                        [&] { window.shownLast<SettingInputDialogModel>().reset(); }),
              std::nullopt);
    EXPECT_EQ(*resets, 1) << "reset runs the reset action and returns nothing";
    EXPECT_EQ(closeWith(dialogs().showSettingInput(portOptions(resets)),
                        [&] { window.shownLast<SettingInputDialogModel>().cancel(); }),
              std::nullopt);
    // Reset and cancel both return nothing, so only the counter tells them apart; it must still be
    // 1 after the cancel.
    EXPECT_EQ(*resets, 1);
}

TEST_F(DialogNotifierTest, InputWithoutConverterGivesTextOnlyForTextSettings) {
    mountWindow();
    SettingInputOptions<QString> text{
        .title = "URL",
        .initialValue = "http://a",
        .valueFormatter = [](const QString& v) -> std::optional<QString> { return v + "/"; }};
    EXPECT_EQ(closeWith(dialogs().showSettingInput(text),
                        [&] {
                            EXPECT_EQ(window.shownLast<SettingInputDialogModel>().initialText(),
                                      "http://a/");
                            window.shownLast<SettingInputDialogModel>().ok("http://b");
                        }),
              QString("http://b"));

    // A number has no such fallback. Without a converter even the valid text "2" gives nothing,
    // because there is no way to turn it into a double.
    SettingInputOptions<double> number{.title = "Interval", .initialValue = 1.5};
    EXPECT_EQ(closeWith(dialogs().showSettingInput(number),
                        [&] {
                            EXPECT_EQ(window.shownLast<SettingInputDialogModel>().initialText(),
                                      "1.5");
                            window.shownLast<SettingInputDialogModel>().ok("2");
                        }),
              std::nullopt);
    number.mapTo = SettingConverters::toDouble;
    EXPECT_EQ(closeWith(dialogs().showSettingInput(number),
                        [&] { window.shownLast<SettingInputDialogModel>().ok("abc"); }),
              std::nullopt)
        << "an unparsable number gives nothing";
}

TEST_F(DialogNotifierTest, PickerIgnoresTheMarkedRow) {
    mountWindow();
    auto resets = std::make_shared<int>(0);
    // Each call opens a fresh picker with "direct", index 1, as the marked row, and all of them
    // count resets in the same counter.
    auto pick = [&] {
        return dialogs().showSettingPicker<QString>(
            "Mode", "direct", {"auto", "direct", "block"},
            [](const QString& s) { return s.toUpper(); }, [resets] { ++*resets; });
    };
    auto task = SharedTask<std::optional<QString>>(pick());
    auto& model = window.shownLast<SettingPickerDialogModel>();
    EXPECT_EQ(model.labels(), (QStringList{"AUTO", "DIRECT", "BLOCK"}));
    EXPECT_EQ(model.selectedIndex(), 1);
    model.choose(1);
    EXPECT_FALSE(model.isFinished()) << "the marked row leaves the dialog open";
    // The answer is the value and not its label: row 2 shows "BLOCK" but yields "block".
    model.choose(2);
    EXPECT_EQ(runTask(task), QString("block"));

    EXPECT_EQ(closeWith(pick(), [&] { window.shownLast<SettingPickerDialogModel>().reset(); }),
              std::nullopt);
    EXPECT_EQ(*resets, 1);
    EXPECT_EQ(closeWith(pick(), [&] { window.shownLast<SettingPickerDialogModel>().cancel(); }),
              std::nullopt);
}

TEST_F(DialogNotifierTest, StackedDialogsEachWaitForTheirOwn) {
    mountWindow();
    auto first = SharedTask<bool>(dialogs().showConfirmation("first", "1"));
    // Opened while the first is still waiting. Confirmations do not replace each other the way
    // alerts of one kind do, so both models stay open.
    auto second = SharedTask<bool>(dialogs().showConfirmation("second", "2"));
    ASSERT_EQ(window.shown.size(), 2u);
    dynamic_cast<ConfirmationDialogModel&>(*window.shown[1]).ok();
    EXPECT_TRUE(runTask(second));
    // Checked with isReady() because awaiting the first task here would wait on a dialog that is
    // still open.
    EXPECT_FALSE(first.isReady());
    dynamic_cast<ConfirmationDialogModel&>(*window.shown[0]).cancel();
    EXPECT_FALSE(runTask(first));
}

TEST_F(DialogNotifierTest, WindowContentThatGoesAwayLeavesNoElement) {
    // Held by a pointer so that it can be destroyed in the middle of the test; the fixture's own
    // window stays unmounted.
    auto content = std::make_unique<FakeDialogPresenter>();
    container.notifier(rootNavKeyProvider).setCurrentElement(content.get());
    EXPECT_TRUE(container.read(rootNavKeyProvider));
    // The key was given a raw pointer, so it has to learn of the destruction itself. If it kept
    // the old address, the next confirmation would be shown through a dangling pointer.
    content.reset();
    EXPECT_FALSE(container.read(rootNavKeyProvider));
    EXPECT_FALSE(runTask(dialogs().showConfirmation("m", "t")));
}

struct SuggestionCase {
    const char* typed;
    QStringList expected;
};

TEST(SettingInputRules, SuggestionsContainTheTypedTextOrListEverything) {
    const QStringList possible{"auto", "direct", "block"};
    // The list narrows only when at least two values match, ignoring case: "o" is in "auto" and
    // "block". "dir" matches just "direct", so the typed text comes first and the whole list
    // follows, as it does for "xyz" with no match. "direct" moves to the front without being
    // repeated, and empty text adds no entry of its own.
    const std::vector<SuggestionCase> cases{
        {"o", {"auto", "block"}},
        {"O", {"auto", "block"}},
        {"xyz", {"xyz", "auto", "direct", "block"}},
        {"dir", {"dir", "auto", "direct", "block"}},
        {"direct", {"direct", "auto", "block"}},
        {"", {"auto", "direct", "block"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingInputRules::suggestions(possible, c.typed), c.expected) << c.typed;
    }
    SettingInputOptions<QString> options{
        .title = "Strategy",
        .initialValue = "auto",
        .possibleValues = QList<QString>{"auto", "direct", "block"}};
    SettingInputDialogModel model(options);
    EXPECT_TRUE(model.hasSuggestions());
    // The model gives the same narrowed list as the static rule, taking its values from
    // `possibleValues`.
    EXPECT_EQ(model.suggestionsFor("o"), (QStringList{"auto", "block"}));
    EXPECT_TRUE(model.isSelectKey(Qt::Key_Tab));
    EXPECT_TRUE(model.isSelectKey(Qt::Key_Return));
    EXPECT_FALSE(model.isSelectKey(Qt::Key_Escape));
}

TEST(SettingConverters, Table) {
    EXPECT_TRUE(SettingConverters::isPort("8080"));
    // 65535 is the highest port and still accepted. "080" is refused for its leading zero, though
    // 80 would be in range.
    EXPECT_TRUE(SettingConverters::isPort("65535"));
    EXPECT_FALSE(SettingConverters::isPort("70000"));
    EXPECT_FALSE(SettingConverters::isPort("0"));
    EXPECT_FALSE(SettingConverters::isPort("080"));
    EXPECT_EQ(SettingConverters::toInt("8080"), 8080);
    // A sign is accepted here, so a setting that must not be negative needs a validator as well.
    // Fractions are refused rather than cut: "1.5" does not become 1.
    EXPECT_EQ(SettingConverters::toInt("-3"), -3);
    EXPECT_EQ(SettingConverters::toInt("1.5"), std::nullopt);
    EXPECT_EQ(SettingConverters::toInt(""), std::nullopt);
    EXPECT_EQ(SettingConverters::toDouble("1.5"), 1.5);
    // Qt's own text-to-double parsing accepts "inf", so the converter must refuse infinity in
    // addition to text that does not parse.
    EXPECT_EQ(SettingConverters::toDouble("inf"), std::nullopt);
    EXPECT_EQ(SettingConverters::toDouble("x"), std::nullopt);
    // With digit filtering off, letters stay but line breaks still go: carriage return, line feed
    // and the Unicode line separator U+2028 are all removed, which keeps the input on one line.
    EXPECT_EQ(SettingInputRules::filterInput("a\r\nb\u2028c", false), "abc");
}

}  // namespace
}  // namespace velqor
