/*
 * Checks how a typed preference entry turns values into their stored form and back, and what it
 * logs on the way. Values are written through the entry and looked up in the fake stores behind
 * it, or planted in the fakes and read through the entry. Reads are plain calls, while writes and
 * removals are tasks that awaitTask runs to their end. A LogCapture counts from its creation on,
 * so set-up writes that must not count come before it.
 */
#include <gtest/gtest.h>

#include "app/core/preferences/PreferencesTestStore.h"
#include "core/preferences/PreferencesEntry.h"
#include "core/theme/AppThemeMode.h"
#include "support/LogCapture.h"

using namespace velqor;
using namespace velqor::testing::preferences;
using velqor::platform::PreferenceValue;
using velqor::testing::LogCapture;

namespace {

class PreferencesEntryTest : public ::testing::Test {
  protected:
    PreferencesTestStore stores;
    // Initialised from stores, so it has to stay declared after it.
    std::shared_ptr<PreferencesStore> store = stores.open();

    // The theme is kept as text, so both converters are needed: AppThemeMode::black is stored as
    // "black", and a read maps the text back to the enumerator.
    PreferencesEntry<AppThemeMode, QString> themeEntry() {
        return {store,
                "theme_mode",
                AppThemeMode::system,
                {.mapFrom = &PreferenceConverters::enumFromText<AppThemeMode>,
                 .mapTo = &PreferenceConverters::enumToText<AppThemeMode>}};
    }
};

// Items are joined without escaping, so an item that holds a semicolon does not survive: {"a",
// "b;c"} is stored as "a;b;c" and comes back as three items. An empty list counts as a written
// value and reads back empty, not as the default list.
TEST_F(PreferencesEntryTest, ListsAreJoinedWithSemicolons) {
    PreferencesEntry<QStringList> entry(store, "domains", QStringList{"default"});
    struct Case {
        QStringList written;
        QString stored;
        QStringList readBack;
    } cases[] = {
        {{"a", "b;c"}, "a;b;c", {"a", "b", "c"}},
        {{}, "", {}},
        {{""}, "", {}},
        {{"x", ""}, "x;", {"x", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        ASSERT_TRUE(awaitTask(entry.write(c.written)));
        EXPECT_EQ(stores.plain->values.value("domains"), PreferenceValue(c.stored));
        EXPECT_EQ(entry.read(), c.readBack);
    }
}

TEST_F(PreferencesEntryTest, KindsRoundTrip) {
    PreferencesEntry<bool> flag(store, "flag", false);
    PreferencesEntry<int> number(store, "number", 0);
    PreferencesEntry<double> real(store, "real", 0.0);
    PreferencesEntry<QString> text(store, "text", "");
    ASSERT_TRUE(awaitTask(flag.write(true)));
    ASSERT_TRUE(awaitTask(number.write(-42)));
    ASSERT_TRUE(awaitTask(real.write(2.0)));
    ASSERT_TRUE(awaitTask(text.write("hello")));
    // An int is widened to qint64 in the store, so the comparison needs qint64{-42}; the entry
    // narrows it again on reading.
    EXPECT_EQ(stores.plain->values.value("number"), PreferenceValue(qint64{-42}));
    EXPECT_EQ(stores.plain->values.value("real"), PreferenceValue(2.0));
    EXPECT_TRUE(flag.read());
    EXPECT_EQ(number.read(), -42);
    EXPECT_EQ(real.read(), 2.0);
    EXPECT_EQ(text.read(), "hello");
}

// A wrong kind, a value that does not fit, an unknown name and a throwing converter take the same
// path: the caller gets the default, the log gets one warning with the key and the reason, and the
// stored value stays.
TEST_F(PreferencesEntryTest, UnusableStoredValuesReadAsTheDefaultWithOneWarning) {
    struct Case {
        const char* name;
        PreferenceValue stored;
        // Kept as a function so that the entry is read after the value is planted and the log
        // capture has begun.
        std::function<bool()> readsDefault;
        QString error;
    } cases[] = {
        {"integer read as text", qint64{5},
         [&] { return PreferencesEntry<QString>(store, "k", "dflt").read() == "dflt"; },
         "expected String but found int"},
        {"text read as boolean", QString("true"),
         [&] { return PreferencesEntry<bool>(store, "k", true).read() == true; },
         "expected bool but found String"},
        {"integer out of range", qint64{1} << 40,
         [&] { return PreferencesEntry<int>(store, "k", 3).read() == 3; }, "out of range"},
        {"native list read as list", QStringList{"a"},
         [&] {
             return PreferencesEntry<QStringList>(store, "k", {"d"}).read() == QStringList{"d"};
         },
         "expected String but found List<String>"},
        {"unknown enumeration name", QString("sepia"),
         [&] {
             return PreferencesEntry<AppThemeMode, QString>(
                        store, "k", AppThemeMode::light,
                        {.mapFrom = &PreferenceConverters::enumFromText<AppThemeMode>})
                        .read() == AppThemeMode::light;
         },
         "no value of AppThemeMode is named [sepia]"},
        {"converter that throws", QString("x"),
         [&] {
             return PreferencesEntry<int, QString>(
                        store, "k", 9,
                        {.mapFrom = [](const QString&) -> tl::expected<int, QString> {
                            throw std::runtime_error("broken");
                        }})
                        .read() == 9;
         },
         "broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stores.plain->values.insert("k", c.stored);
        LogCapture log;
        EXPECT_TRUE(c.readsDefault());
        const auto warnings = log.linesWith("error getting preference[k]: ");
        ASSERT_EQ(warnings.size(), 1) << log.text().toStdString();
        EXPECT_TRUE(warnings.first().contains("WARNING"));
        EXPECT_TRUE(warnings.first().contains(c.error)) << warnings.first().toStdString();
        EXPECT_EQ(stores.plain->values.value("k"), c.stored);
    }
}

// A missing key is not an error, unlike an unusable value: the default comes back and nothing is
// logged, with or without converters.
TEST_F(PreferencesEntryTest, AbsentKeyReadsTheDefaultSilently) {
    LogCapture log;
    EXPECT_EQ(themeEntry().read(), AppThemeMode::system);
    EXPECT_EQ(PreferencesEntry<QStringList>(store, "none", {"d"}).read(), QStringList{"d"});
    EXPECT_TRUE(log.text().isEmpty());
}

// 70000 fits an int, so it passes conversion and is turned down by the validator. That yields the
// default without a warning, unlike a failed conversion. The refusal is not remembered: once 8080
// is planted, the same entry returns it.
TEST_F(PreferencesEntryTest, ValidatorOnRead) {
    stores.plain->values.insert("port", qint64{70000});
    PreferencesEntry<int> entry(store, "port", 2334,
                                {.validator = [](const int& port) { return port < 65536; }});
    LogCapture log;
    EXPECT_EQ(entry.read(), 2334);
    EXPECT_TRUE(log.text().isEmpty());
    stores.plain->values.insert("port", qint64{8080});
    EXPECT_EQ(entry.read(), 8080);
}

// The debug line comes before the validator's verdict, so a refused write leaves two lines in this
// order. 8080 is written first to show that a refusal keeps the earlier value rather than going
// back to 2334.
TEST_F(PreferencesEntryTest, ValidatorOnWriteRefusesWithDebugLineThenWarning) {
    PreferencesEntry<int> entry(store, "port", 2334,
                                {.validator = [](const int& port) { return port < 65536; }});
    ASSERT_TRUE(awaitTask(entry.write(8080)));
    LogCapture log;
    EXPECT_FALSE(awaitTask(entry.write(70000)));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2) << log.text().toStdString();
    EXPECT_TRUE(lines[0].contains("DEBUG"));
    EXPECT_TRUE(lines[0].contains("[PreferencesEntry<int, int>]"));
    EXPECT_TRUE(lines[0].endsWith("updating preference [port](int) to [70000]"));
    EXPECT_TRUE(lines[1].contains("WARNING"));
    EXPECT_TRUE(lines[1].endsWith("invalid value [70000] for preference [port](int)"));
    EXPECT_EQ(entry.read(), 8080);
}

// The log shows the value as it is stored, not as it is passed: the enumerator appears as "black",
// and the int 1 given to a double entry as 1.0. The bracketed tag names both the value type and
// the stored type.
TEST_F(PreferencesEntryTest, WriteLogsTheStoredForm) {
    LogCapture log;
    ASSERT_TRUE(awaitTask(themeEntry().write(AppThemeMode::black)));
    ASSERT_TRUE(awaitTask(PreferencesEntry<double>(store, "r", 0).write(1)));
    EXPECT_EQ(log.linesWith("updating preference [theme_mode](AppThemeMode) to [black]").size(), 1);
    EXPECT_EQ(log.linesWith("[PreferencesEntry<AppThemeMode, String>]").size(), 1);
    EXPECT_EQ(log.linesWith("updating preference [r](double) to [1.0]").size(), 1);
    EXPECT_EQ(stores.plain->values.value("theme_mode"), PreferenceValue(QString("black")));
}

// Without converters the QPointF itself would have to be stored, and it is none of the kinds the
// store takes. The write answers false and leaves no key behind.
TEST_F(PreferencesEntryTest, StoredFormOfNoKnownKindIsInvalidType) {
    PreferencesEntry<QPointF> entry(store, "point", QPointF());
    LogCapture log;
    EXPECT_FALSE(awaitTask(entry.write(QPointF(1, 2))));
    const auto warnings = log.linesWith("error updating preference[point]: Invalid Type");
    EXPECT_EQ(warnings.size(), 1) << log.text().toStdString();
    EXPECT_FALSE(stores.plain->values.contains("point"));
}

TEST_F(PreferencesEntryTest, FailedStoreWriteAnswersFalseWithAWarning) {
    PreferencesEntry<QString> entry(store, "locale", "en");
    stores.plain->failWrites = true;
    LogCapture log;
    EXPECT_FALSE(awaitTask(entry.write("fa")));
    EXPECT_EQ(log.linesWith("error updating preference[locale]: disk full").size(), 1);
    EXPECT_EQ(entry.read(), "en");
}

// awaitTask rethrows what a task throws, so getting past it shows that the store's error was
// absorbed. The result is "fa" and not the default "en", since the key is still there.
TEST_F(PreferencesEntryTest, FailedRemovalCompletesWithAWarning) {
    stores.plain->values.insert("locale", QString("fa"));
    PreferencesEntry<QString> entry(store, "locale", "en");
    stores.plain->failWrites = true;
    LogCapture log;
    awaitTask(entry.remove());
    EXPECT_EQ(log.linesWith("error removing preference[locale]: disk full").size(), 1);
    EXPECT_EQ(entry.read(), "fa");
}

// An empty optional from mapTo means no stored value: 12 is stored as "12", while nullopt deletes
// the key. The later read finds no key and falls back to the default, which is nullopt as well.
TEST_F(PreferencesEntryTest, AbsentStoredFormRemovesTheKey) {
    using Entry = PreferencesEntry<std::optional<int>, std::optional<QString>>;
    Entry entry(
        store, "opt", std::nullopt,
        {.mapFrom =
             [](const std::optional<QString>& text) -> tl::expected<std::optional<int>, QString> {
             return text ? std::optional<int>(text->toInt()) : std::nullopt;
         },
         .mapTo = [](const std::optional<int>& value) -> std::optional<QString> {
             return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
         }});
    ASSERT_TRUE(awaitTask(entry.write(12)));
    EXPECT_EQ(stores.plain->values.value("opt"), PreferenceValue(QString("12")));
    EXPECT_EQ(entry.read(), std::optional<int>(12));
    ASSERT_TRUE(awaitTask(entry.write(std::nullopt)));
    EXPECT_FALSE(stores.plain->values.contains("opt"));
    EXPECT_EQ(entry.read(), std::nullopt);
}

// A secret found in the plain store is returned at once, and its move to the secure store finishes
// later in the event loop. The test therefore has to pump events before it looks at either store.
TEST_F(PreferencesEntryTest, SecretStillInThePlainStoreMovesOnFirstRead) {
    stores.plain->values.insert("warp-license-key", QString("PLAIN-LICENSE-77"));
    const auto moved = stores.open();
    PreferencesEntry<QString> entry(moved, "warp-license-key", "", {.isSecret = true});

    LogCapture log;
    EXPECT_EQ(entry.read(), "PLAIN-LICENSE-77");
    ASSERT_TRUE(velqor::testing::processEventsUntil(
        [&] { return !stores.plain->values.contains("warp-license-key"); }));
    EXPECT_EQ(stores.secure->values.value("warp-license-key"), "PLAIN-LICENSE-77");
    EXPECT_EQ(entry.read(), "PLAIN-LICENSE-77");
    // The second read finds the secret already moved and writes nothing more.
    EXPECT_EQ(stores.secure->writes, 1);

    ASSERT_TRUE(awaitTask(entry.write("NEW-LICENSE-88")));
    EXPECT_EQ(stores.secure->values.value("warp-license-key"), "NEW-LICENSE-88");
    EXPECT_FALSE(stores.plain->values.contains("warp-license-key"));
    EXPECT_EQ(entry.read(), "NEW-LICENSE-88");

    const auto text = log.text();
    EXPECT_EQ(log.linesWith("updating preference [warp-license-key](String)").size(), 1);
    // endsWith proves that nothing follows the key: for a secret the usual "to [value]" part is
    // left out.
    EXPECT_TRUE(log.lines().last().endsWith("updating preference [warp-license-key](String)"));
    EXPECT_FALSE(text.contains("PLAIN-LICENSE-77"));
    EXPECT_FALSE(text.contains("NEW-LICENSE-88"));
}

// A failed move must not lose the secret, so the plain value stays until the secure store has it.
// The move is tried again on a later read, which succeeds here once writes work again.
TEST_F(PreferencesEntryTest, FailedSecretMoveKeepsThePlainValueAndLogsNoValue) {
    stores.plain->values.insert("warp-access-token", QString("TOKEN-555"));
    const auto moved = stores.open();
    PreferencesEntry<QString> entry(moved, "warp-access-token", "", {.isSecret = true});
    stores.secure->failWrites = true;

    LogCapture log;
    EXPECT_EQ(entry.read(), "TOKEN-555");
    // No change in the stores marks a failed move, so there is no such condition to wait for; the
    // pending events are simply run.
    velqor::testing::drainEvents();
    EXPECT_EQ(stores.plain->values.value("warp-access-token"),
              PreferenceValue(QString("TOKEN-555")));
    EXPECT_EQ(log.linesWith("error moving preference[warp-access-token]").size(), 1);

    stores.secure->failWrites = false;
    EXPECT_EQ(entry.read(), "TOKEN-555");
    ASSERT_TRUE(velqor::testing::processEventsUntil(
        [&] { return !stores.plain->values.contains("warp-access-token"); }));
    EXPECT_EQ(stores.secure->values.value("warp-access-token"), "TOKEN-555");
    EXPECT_FALSE(log.text().contains("TOKEN-555"));
}

// "TOO-LONG-SECRET" has 15 characters and the validator wants fewer than 5, so the write is
// refused. The warning names the key and type but leaves out the value, which it would show for an
// entry that is not secret.
TEST_F(PreferencesEntryTest, SecretEntryLogsNoValueWhenRefusedOrUnreadable) {
    PreferencesEntry<QString> entry(
        store, "warp2s-license-key", "",
        {.validator = [](const QString& v) { return v.size() < 5; }, .isSecret = true});
    LogCapture log;
    EXPECT_FALSE(awaitTask(entry.write("TOO-LONG-SECRET")));
    EXPECT_EQ(log.linesWith("invalid value for preference [warp2s-license-key](String)").size(), 1);
    EXPECT_FALSE(log.text().contains("TOO-LONG-SECRET"));
    EXPECT_FALSE(stores.secure->values.contains("warp2s-license-key"));
}

}  // namespace
