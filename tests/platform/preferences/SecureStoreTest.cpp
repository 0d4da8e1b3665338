#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QStandardPaths>

#include "app/core/preferences/AwaitTask.h"
#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/KeychainSecureStore.h"
#include "platform/preferences/SecureStoreSelector.h"

using namespace velqor::platform;
using velqor::testing::preferences::awaitTask;

TEST(InMemorySecureStore, ReadsWritesAndDeletes) {
    InMemorySecureStore store;
    EXPECT_EQ(awaitTask(store.read("k")).value(), std::optional<QString>());
    ASSERT_TRUE(awaitTask(store.write("k", "secret")));
    EXPECT_EQ(awaitTask(store.read("k")).value(), std::optional<QString>("secret"));
    ASSERT_TRUE(awaitTask(store.remove("k")));
    ASSERT_TRUE(awaitTask(store.remove("k")));
    EXPECT_EQ(awaitTask(store.read("k")).value(), std::optional<QString>());
}

TEST(SecureStoreSelector, MemoryStoreOnRequest) {
    ASSERT_EQ(qgetenv("VELQOR_SECURE_STORE"), "memory");
    EXPECT_NE(
        std::dynamic_pointer_cast<InMemorySecureStore>(SecureStoreSelector::fromEnvironment()),
        nullptr);
    qputenv("VELQOR_SECURE_STORE", "");
    EXPECT_NE(
        std::dynamic_pointer_cast<KeychainSecureStore>(SecureStoreSelector::fromEnvironment()),
        nullptr);
    qputenv("VELQOR_SECURE_STORE", "memory");
}

// The test-only seed: a JSON object of texts starts the in-memory store with
// them (a child process can start signed in); anything else starts it empty.
TEST(InMemorySecureStore, StartsWithTheSeedOfTheEnvironment) {
    struct Case {
        const char* name;
        std::optional<QByteArray> seed;
        QHash<QString, QString> expected;
    };
    const Case cases[] = {
        {"unset", std::nullopt, {}},
        {"texts",
         R"({"jwt_token":"T1","user_email":"a@b.example"})",
         {{"jwt_token", "T1"}, {"user_email", "a@b.example"}}},
        {"members that are not texts are left out",
         R"({"jwt_token":"T1","n":3,"b":true,"z":null})",
         {{"jwt_token", "T1"}}},
        {"not an object", R"(["jwt_token"])", {}},
        {"not JSON", "jwt_token=T1", {}},
        {"nested deeper than an object of texts", R"({"a":{"b":{"c":"d"}}})", {}},
        {"too long", "{\"k\":\"" + QByteArray(InMemorySecureStore::maxSeedBytes, 'x') + "\"}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.seed) {
            qputenv(InMemorySecureStore::seedVariable, *c.seed);
        } else {
            qunsetenv(InMemorySecureStore::seedVariable);
        }
        EXPECT_EQ(InMemorySecureStore::seedFromEnvironment(), c.expected);
        auto store = SecureStoreSelector::fromEnvironment();
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            EXPECT_EQ(awaitTask(store->read(it.key())).value(), std::optional<QString>(it.value()));
        }
        if (c.expected.isEmpty()) {
            EXPECT_EQ(awaitTask(store->read("jwt_token")).value(), std::optional<QString>());
        }
    }
    qunsetenv(InMemorySecureStore::seedVariable);
}

namespace {
QStringList filesUnder(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    return files;
}
}  // namespace

// Without a keychain service the store fails; it never falls back to a plain
// settings file.
TEST(KeychainSecureStore, WithoutAKeychainFailsInsteadOfWritingPlainText) {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        GTEST_SKIP() << "a session bus is present; not touching a real keychain";
    }
    const auto config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const auto before = filesUnder(config);
    KeychainSecureStore store(QStringLiteral("VelqorTest"));
    const auto written = awaitTask(store.write("warp-license-key", "s3cr3t-value"), 30000);
    const auto read = awaitTask(store.read("warp-license-key"), 30000);
    EXPECT_FALSE(written);
    ASSERT_FALSE(read);
    EXPECT_FALSE(read.error().contains("s3cr3t-value"));
    EXPECT_EQ(filesUnder(config), before);
}
