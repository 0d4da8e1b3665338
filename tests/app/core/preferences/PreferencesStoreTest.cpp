/*
 * Opens a preferences store over two in-memory backends, one plain and one secure, and checks
 * which of them a key is read from, written to and removed from. Tests put values into the
 * backends' maps before opening, because secrets are loaded at that moment, and then compare the
 * store's answers with the maps. Failures are switched on by flags on the fakes and show up as
 * error results or log lines.
 */
#include <gtest/gtest.h>

#include "app/core/preferences/PreferencesTestStore.h"
#include "support/LogCapture.h"

using namespace velqor;
using namespace velqor::testing::preferences;
using velqor::platform::PreferenceValue;
using velqor::testing::LogCapture;

TEST(PreferencesStore, OpeningLoadsTheSecretsAndLogs) {
    PreferencesTestStore stores;
    stores.plain->values.insert("theme_mode", QString("dark"));
    stores.secure->values.insert("warp-license-key", "LICENSE-123");
    // Only keys on the list of secret keys are taken from the secure store, so this one stays
    // invisible although it is there.
    stores.secure->values.insert("not-a-secret-key", "ignored");

    LogCapture log;
    const auto store = stores.open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.linesWith("[preferences] initializing preferences").size(), 1);
    EXPECT_EQ(store->get("warp-license-key"), PreferenceValue(QString("LICENSE-123")));
    EXPECT_EQ(store->get("theme_mode"), PreferenceValue(QString("dark")));
    EXPECT_FALSE(store->get("not-a-secret-key").has_value());
    EXPECT_TRUE(store->keys().contains("warp-license-key"));
    // The log may tell that preferences were opened, but must not carry a secret's value.
    EXPECT_FALSE(log.text().contains("LICENSE-123"));
}

TEST(PreferencesStore, SecretThatCannotBeReadCountsAsAbsent) {
    PreferencesTestStore stores;
    stores.secure->values.insert("warp-access-token", "TOKEN-XYZ");
    // The failure is tied to this one key. It does not stop the opening: a single warning names
    // the key and the reason.
    stores.secure->failReads.insert("warp-access-token");

    LogCapture log;
    const auto store = stores.open();
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->get("warp-access-token").has_value());
    const auto warnings = log.linesWith("warp-access-token");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains("WARNING"));
    EXPECT_TRUE(warnings.first().contains("keychain locked"));
    EXPECT_FALSE(log.text().contains("TOKEN-XYZ"));
}

TEST(PreferencesStore, FailedOpeningIsAnError) {
    PreferencesTestStore stores;
    stores.plain->failOpen = true;
    LogCapture log;
    // Calls the store directly, because the helper's open() would itself record a test failure
    // when the opening fails.
    const auto opened = awaitTask(PreferencesStore::open(stores.plain, stores.secure));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text, "cannot open the store");
    EXPECT_EQ(log.linesWith("[preferences] error initializing preferences").size(), 1);
}

TEST(PreferencesStore, OpeningNotesAreLoggedAsWarnings) {
    PreferencesTestStore stores;
    // A note from the backend does not make the opening fail; it only reaches the log.
    stores.plain->openNotes = {"[preferences.json] is not a JSON object; started empty"};
    LogCapture log;
    ASSERT_NE(stores.open(), nullptr);
    const auto lines = log.linesWith("started empty");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains("WARNING"));
}

TEST(PreferencesStore, TypedReadsFailOnAnotherKind) {
    PreferencesTestStore stores;
    stores.plain->values.insert("n", qint64{7});
    stores.plain->values.insert("t", QString("x"));
    const auto store = stores.open();

    EXPECT_EQ(store->getInt("n").value(), std::optional<qint64>(7));
    // An absent key is a success holding nullopt, while a value of another kind is an error, so a
    // caller can tell the two apart.
    EXPECT_EQ(store->getString("absent").value(), std::optional<QString>());
    const auto wrong = store->getString("n");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().text, "expected String but found int");
    EXPECT_FALSE(store->getBool("t"));
    // Numbers are not converted: the stored integer 7 is refused as a double.
    EXPECT_FALSE(store->getDouble("n"));
    EXPECT_FALSE(store->getStringList("t"));
}

TEST(PreferencesStore, SecretKeysGoToTheSecureStoreOnly) {
    PreferencesTestStore stores;
    // A leftover plain copy under a secret key. Writing the secret must also delete it, or the old
    // token would stay readable there.
    stores.plain->values.insert("warp2-access-token", QString("OLD-PLAIN"));
    const auto store = stores.open();

    ASSERT_TRUE(awaitTask(store->setString("warp2-access-token", "NEW-SECRET")));
    EXPECT_EQ(stores.secure->values.value("warp2-access-token"), "NEW-SECRET");
    EXPECT_FALSE(stores.plain->values.contains("warp2-access-token"));
    EXPECT_EQ(store->get("warp2-access-token"), PreferenceValue(QString("NEW-SECRET")));

    // Under this secret key a bool is refused, although a string was accepted just before.
    EXPECT_FALSE(awaitTask(store->setBool("warp2-access-token", true)));

    ASSERT_TRUE(awaitTask(store->remove("warp2-access-token")));
    EXPECT_FALSE(stores.secure->values.contains("warp2-access-token"));
    EXPECT_FALSE(store->get("warp2-access-token").has_value());
}

TEST(PreferencesStore, ClearRemovesPlainAndSecretValues) {
    PreferencesTestStore stores;
    stores.plain->values.insert("service-mode", QString("vpn"));
    stores.secure->values.insert("warp-wireguard-config", "[Interface]");
    const auto store = stores.open();

    ASSERT_TRUE(awaitTask(store->clear()));
    EXPECT_TRUE(store->keys().isEmpty());
    EXPECT_TRUE(stores.plain->values.isEmpty());
    EXPECT_TRUE(stores.secure->values.isEmpty());
}

TEST(PreferencesStore, FailedWriteIsAnError) {
    PreferencesTestStore stores;
    const auto store = stores.open();
    // Set after the opening, so that the write is the step that fails.
    stores.plain->failWrites = true;
    const auto set = awaitTask(store->setString("locale", "fa"));
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().text, "disk full");
}
