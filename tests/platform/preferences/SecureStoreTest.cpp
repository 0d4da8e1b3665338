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
