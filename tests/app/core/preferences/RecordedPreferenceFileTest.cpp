/*
 * Copies a recorded preference file into a temporary directory, opens it through the JSON file
 * store, runs the migration and compares the resulting file with the expected JSON.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "app/core/preferences/AwaitTask.h"
#include "core/preferences/PreferencesMigration.h"
#include "core/preferences/PreferencesStore.h"
#include "core/preferences/SecretPreferenceKeys.h"
#include "platform/preferences/JsonFilePreferenceStore.h"
#include "support/FakeSecureStore.h"
#include "support/TestFiles.h"

using namespace velqor;
using velqor::testing::recordedInput;
using velqor::testing::preferences::awaitTask;

// A preference file from before the version key, through the real file store
// and the migration, ends on disk with the new names and values.
TEST(RecordedPreferenceFile, AnOldFileMigratesOnDisk) {
    // The migration rewrites its file, so it works on a copy and the recorded input stays as it
    // is.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = dir.filePath(QStringLiteral("preferences.json"));
    ASSERT_TRUE(
        QFile::copy(recordedInput(QStringLiteral("preferences/before-versions.json")), path));

    auto plain = std::make_shared<platform::JsonFilePreferenceStore>(path);
    // The secure side is a fresh fake, so no secret from the machine running the test can take
    // part.
    auto opened = awaitTask(PreferencesStore::open(
        plain, std::make_shared<velqor::testing::FakeSecureStore>(), SecretPreferenceKeys::all()));
    ASSERT_TRUE(opened.has_value());
    ASSERT_TRUE(awaitTask(PreferencesMigration(*opened).migrate()));

    // Read back from disk instead of asked from the store, so a migration that changed only memory
    // would fail here. Comparing parsed objects ignores key order and white space.
    const auto onDisk = nlohmann::json::parse(velqor::testing::readAll(path).toStdString());
    const auto expected = nlohmann::json::parse(R"({
        "direct-dns-domain-strategy": "ipv4_only",
        "direct-port": 16450,
        "first_run": false,
        "ipv6-mode": "prefer_ipv4",
        "locale": "en",
        "preferences_version": 1,
        "remote-dns-domain-strategy": "prefer_ipv4",
        "service-mode": "vpn"
    })");
    EXPECT_EQ(onDisk, expected) << onDisk.dump(2);
}
