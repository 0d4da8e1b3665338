/*
 * Checks the step that brings stored preferences from version 0 to version 1, the version
 * bookkeeping around it, and the reset used at start-up when it fails. The tests plant values, run
 * the migration, then compare the stored values, the log or the returned error. migrate() reports
 * an error and leaves the data to its caller, whereas migrateOrClear() copies the data aside,
 * empties the stores and still succeeds. Values of a wrong kind or a store that refuses writes
 * force the failures.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/core/preferences/PreferencesTestStore.h"
#include "core/preferences/PreferencesMigration.h"
#include "core/preferences/PreferencesVersion1Migration.h"
#include "platform/preferences/JsonFilePreferenceStore.h"
#include "support/LogCapture.h"

using namespace velqor;
using namespace velqor::testing::preferences;
using velqor::platform::PreferenceValue;
using velqor::testing::LogCapture;
using Values = QMap<QString, PreferenceValue>;

namespace {

class PreferencesMigrationTest : public ::testing::Test {
  protected:
    PreferencesTestStore stores;

    // Replaces all plain values and opens a new store on them, so the cases of a table do not see
    // each other's results.
    tl::expected<void, AnyError> migrate(const Values& values) {
        stores.plain->values = values;
        return awaitTask(PreferencesMigration(stores.open()).migrate());
    }
};

// Names match exactly: current names stay, "systemProxy" and "tun" are renamed, and the rest, such
// as "PROXY", falls back to "system-proxy". The log line appears even when nothing changes, as in
// from [vpn] to [vpn].
TEST_F(PreferencesMigrationTest, ServiceModeTable) {
    struct Case {
        QString stored;
        QString migrated;
    } cases[] = {
        {"proxy", "proxy"},
        {"system-proxy", "system-proxy"},
        {"vpn", "vpn"},
        {"systemProxy", "system-proxy"},
        {"tun", "vpn"},
        {"", "system-proxy"},
        {"PROXY", "system-proxy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        LogCapture log;
        ASSERT_TRUE(migrate({{"service-mode", c.stored}}));
        EXPECT_EQ(stores.plain->values.value("service-mode"), PreferenceValue(c.migrated));
        EXPECT_EQ(log.linesWith(QStringLiteral("changing service-mode from [%1] to [%2]")
                                    .arg(c.stored, c.migrated))
                      .size(),
                  1);
    }
}

// Each old word has its own target, for example "enable" becomes "prefer_ipv4" and "prefer"
// becomes "prefer_ipv6". An unknown word such as "sometimes" gets "ipv4_only", the same result as
// "disable".
TEST_F(PreferencesMigrationTest, Ipv6ModeTable) {
    struct Case {
        QString stored;
        QString migrated;
    } cases[] = {
        {"ipv4_only", "ipv4_only"}, {"prefer_ipv4", "prefer_ipv4"}, {"prefer_ipv6", "prefer_ipv6"},
        {"ipv6_only", "ipv6_only"}, {"disable", "ipv4_only"},       {"enable", "prefer_ipv4"},
        {"prefer", "prefer_ipv6"},  {"only", "ipv6_only"},          {"sometimes", "ipv4_only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        LogCapture log;
        ASSERT_TRUE(migrate({{"ipv6-mode", c.stored}}));
        EXPECT_EQ(stores.plain->values.value("ipv6-mode"), PreferenceValue(c.migrated));
        EXPECT_EQ(
            log.linesWith(
                   QStringLiteral("changing ipv6-mode from [%1] to [%2]").arg(c.stored, c.migrated))
                .size(),
            1);
    }
}

// The old and new keys differ only in word order: remote-domain-dns-strategy becomes
// remote-dns-domain-strategy. Value and key change together, so "preferIpv6" under the old key
// ends as "prefer_ipv6" under the new one, and the old key is removed. "auto" and an unknown word
// share one result.
TEST_F(PreferencesMigrationTest, DnsStrategiesMoveToTheirNewKeys) {
    struct Case {
        QString stored;
        QString migrated;
    } cases[] = {
        {"ipv4_only", "ipv4_only"},
        {"prefer_ipv4", "prefer_ipv4"},
        {"prefer_ipv6", "prefer_ipv6"},
        {"ipv6_only", "ipv6_only"},
        {"auto", ""},
        {"preferIpv6", "prefer_ipv6"},
        {"preferIpv4", "prefer_ipv4"},
        {"ipv4Only", "ipv4_only"},
        {"ipv6Only", "ipv6_only"},
        {"whatever", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        LogCapture log;
        // "replaced" already sits under the new remote key to show that the migrated value
        // overwrites it.
        ASSERT_TRUE(migrate({{"remote-domain-dns-strategy", c.stored},
                             {"direct-domain-dns-strategy", c.stored},
                             {"remote-dns-domain-strategy", QString("replaced")}}));
        EXPECT_FALSE(stores.plain->values.contains("remote-domain-dns-strategy"));
        EXPECT_FALSE(stores.plain->values.contains("direct-domain-dns-strategy"));
        EXPECT_EQ(stores.plain->values.value("remote-dns-domain-strategy"),
                  PreferenceValue(c.migrated));
        EXPECT_EQ(stores.plain->values.value("direct-dns-domain-strategy"),
                  PreferenceValue(c.migrated));
        EXPECT_EQ(log.linesWith(QStringLiteral("changing [remote-domain-dns-strategy] = [%1] to "
                                               "[remote-dns-domain-strategy] = [%2]")
                                    .arg(c.stored, c.migrated))
                      .size(),
                  1);
        EXPECT_EQ(log.linesWith(QStringLiteral("changing [direct-domain-dns-strategy] = [%1] to "
                                               "[direct-dns-domain-strategy] = [%2]")
                                    .arg(c.stored, c.migrated))
                      .size(),
                  1);
    }
}

// Comparing the whole map shows what is dropped as well as what is kept: 53 moves to direct-port
// as the same integer, four old keys vanish though their kinds differ, theme_mode is untouched,
// and the version is added.
TEST_F(PreferencesMigrationTest, PortMovesAndOldKeysGo) {
    LogCapture log;
    ASSERT_TRUE(migrate({{"localDns-port", qint64{53}},
                         {"execute-config-as-is", true},
                         {"enable-tun", false},
                         {"set-system-proxy", true},
                         {"cron_profiles_update", QString("x")},
                         {"theme_mode", QString("dark")}}));
    EXPECT_EQ(stores.plain->values, (Values{{"direct-port", qint64{53}},
                                            {"theme_mode", QString("dark")},
                                            {"preferences_version", qint64{1}}}));
    EXPECT_EQ(log.linesWith("[PreferencesVersion1Migration] changing [localDns-port] to "
                            "[direct-port]")
                  .size(),
              1);
}

// An absent version counts as 0. A version above the target, such as 2, succeeds without running a
// step and is not lowered to 1. For -1 the run fails right after announcing step [-1], and a
// version of the wrong kind fails before the first of these log lines.
TEST_F(PreferencesMigrationTest, VersionsAndTheirLogLines) {
    struct Case {
        const char* name;
        std::optional<PreferenceValue> version;
        bool succeeds;
        // nullopt skips the check of the version afterwards.
        std::optional<qint64> versionAfter;
        // Beginnings of the expected lines, in order; the duration after "migration took [" varies
        // and is left out.
        QStringList lines;
    } cases[] = {
        {"absent",
         std::nullopt,
         true,
         1,
         {"migrating from v[0] to v[1]", "step [0](v1)", "migration took ["}},
        {"0",
         qint64{0},
         true,
         1,
         {"migrating from v[0] to v[1]", "step [0](v1)", "migration took ["}},
        {"1", qint64{1}, true, 1, {"already using the latest version (v1)"}},
        {"2", qint64{2}, true, 2, {"migrating from v[2] to v[1]", "migration took ["}},
        {"-1", qint64{-1}, false, -1, {"migrating from v[-1] to v[1]", "step [-1](v0)"}},
        {"text", PreferenceValue(QString("1")), false, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Values values{{"service-mode", QString("tun")}};
        if (c.version) {
            values.insert("preferences_version", *c.version);
        }
        LogCapture log;
        EXPECT_EQ(migrate(values).has_value(), c.succeeds);
        const auto lines = log.linesWith("[PreferencesMigration]");
        ASSERT_EQ(lines.size(), c.lines.size()) << log.text().toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].contains("DEBUG"));
            EXPECT_TRUE(lines[i].contains("[PreferencesMigration] " + c.lines[i]))
                << lines[i].toStdString();
        }
        if (c.versionAfter) {
            EXPECT_EQ(stores.plain->values.value("preferences_version"),
                      PreferenceValue(*c.versionAfter));
        }
        // The step ran only from version 0.
        const bool stepRan = c.succeeds && c.lines.size() == 3;
        // "tun" turns into "vpn" only in a completed step. Three log lines mark such a run, since
        // version 1 logs one and version 2 logs two.
        EXPECT_EQ(stores.plain->values.value("service-mode"),
                  PreferenceValue(QString(stepRan ? "vpn" : "tun")));
    }
}

// Absent keys are not created with fallback values; the step writes just the version, stored as
// qint64.
TEST_F(PreferencesMigrationTest, EmptyStoreEndsAtVersion1AndNothingElse) {
    ASSERT_TRUE(migrate({}));
    EXPECT_EQ(stores.plain->values, (Values{{"preferences_version", qint64{1}}}));
}

// Each case plants a kind that the conversion of that key cannot use. The failure keeps the bad
// value and also enable-tun, which a completed step removes. With no version recorded, a next run
// would start from 0 again.
TEST_F(PreferencesMigrationTest, WrongKindFailsAndStopsTheLaterSteps) {
    struct Case {
        const char* key;
        PreferenceValue value;
    } cases[] = {
        {"service-mode", true},
        {"ipv6-mode", qint64{6}},
        {"remote-domain-dns-strategy", 1.5},
        {"direct-domain-dns-strategy", QStringList{"a"}},
        {"localDns-port", QString("53")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Values values{{c.key, c.value}, {"enable-tun", true}};
        EXPECT_FALSE(migrate(values));
        EXPECT_EQ(stores.plain->values.value(c.key), c.value);
        EXPECT_TRUE(stores.plain->values.contains("enable-tun"));
        EXPECT_FALSE(stores.plain->values.contains("preferences_version"));
    }
}

// service-mode holds a boolean, so the step fails and the reset follows. The reset empties the
// secure store too and writes no version. The call still succeeds, because a completed reset
// counts as a usable start.
TEST_F(PreferencesMigrationTest, FailedMigrationClearsTheStoreAtStartUp) {
    stores.plain->values = {{"service-mode", true}, {"theme_mode", QString("dark")}};
    stores.secure->values.insert("warp-license-key", "LICENSE-1");
    const auto store = stores.open();
    LogCapture log;
    ASSERT_TRUE(awaitTask(PreferencesMigration::migrateOrClear(store)));
    EXPECT_TRUE(stores.plain->values.isEmpty());
    EXPECT_TRUE(stores.secure->values.isEmpty());
    const auto failed = log.linesWith("[bootstrap] preferences migration failed");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains("ERROR"));
    EXPECT_EQ(log.linesWith("[bootstrap] clearing preferences").size(), 1);

    // The next start runs the step again on the emptied store.
    ASSERT_TRUE(awaitTask(PreferencesMigration::migrateOrClear(store)));
    EXPECT_EQ(stores.plain->values, (Values{{"preferences_version", qint64{1}}}));
}

// Before the store is cleared, its content is copied aside and the reason is
// logged; the reason names the key and the kinds, never a value.
TEST_F(PreferencesMigrationTest, FailedMigrationKeepsACopyAndSaysWhy) {
    const struct {
        const char* name;
        Values values;
        const char* reason;
    } cases[] = {
        {"version as text",
         {{"preferences_version", QString("1")}, {"locale", QString("fa")}},
         "[preferences_version] expected int but found String"},
        {"port as text",
         {{"localDns-port", QString("s3cret-53")}},
         "[localDns-port] expected int but found String"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stores.plain->values = c.values;
        // Both cases use the copy name before-reset, so each has to start without the other's
        // copy.
        stores.plain->copies.clear();
        const auto store = stores.open();
        LogCapture log;
        ASSERT_TRUE(awaitTask(PreferencesMigration::migrateOrClear(store)));
        EXPECT_TRUE(stores.plain->values.isEmpty());
        EXPECT_EQ(stores.plain->copies.value("before-reset"), c.values);
        const auto why = log.linesWith("[bootstrap] preferences migration error: ");
        ASSERT_EQ(why.size(), 1);
        EXPECT_TRUE(why.first().contains(c.reason)) << why.first().toStdString();
        // The planted text "s3cret-53" would show up here if the reason quoted the value.
        EXPECT_TRUE(log.linesWith("s3cret").isEmpty());
        EXPECT_EQ(log.linesWith("[bootstrap] kept the preferences as [memory.before-reset]").size(),
                  1);
    }
}

// The same with the preference file: the copy beside it holds the file as
// it was, and the file itself is emptied.
TEST(PreferencesMigrationFileTest, FailedMigrationLeavesTheFileBeforeTheReset) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Velqor/preferences.json");
    QDir().mkpath(dir.filePath("Velqor"));
    // The version is a JSON string, not a number, which makes the migration fail.
    const QByteArray original = R"({"preferences_version": "1", "theme_mode": "dark"})";
    {
        // The enclosing scope closes the file, so its bytes are written out before the store opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    auto plain = std::make_shared<velqor::platform::JsonFilePreferenceStore>(path);
    auto secure = std::make_shared<velqor::testing::FakeSecureStore>();
    auto store = awaitTask(PreferencesStore::open(plain, secure));
    ASSERT_TRUE(store);
    ASSERT_TRUE(awaitTask(PreferencesMigration::migrateOrClear(*store)));
    QFile copy(path + ".before-reset");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Compares raw bytes, so a copy written anew from the parsed values would fail if its layout
    // differed.
    EXPECT_EQ(copy.readAll(), original);
    // A new store object has to read the file, so this checks the disk and not the state held by
    // plain.
    velqor::platform::JsonFilePreferenceStore reopened(path);
    ASSERT_TRUE(awaitTask(reopened.open()));
    EXPECT_TRUE(reopened.keys().isEmpty());
}

// Writes start to fail only after opening, so the error arises inside the migration. migrate()
// hands the store's own text to the caller.
TEST_F(PreferencesMigrationTest, FailingStoreFailsTheMigration) {
    stores.plain->values = {{"service-mode", QString("tun")}};
    const auto store = stores.open();
    stores.plain->failWrites = true;
    const auto migrated = awaitTask(PreferencesMigration(store).migrate());
    ASSERT_FALSE(migrated);
    EXPECT_EQ(migrated.error().text, "disk full");
}

}  // namespace
