#include <gtest/gtest.h>

#include "features/per_app_proxy/model/PerAppProxyBackupJson.h"
#include "support/TestFiles.h"

using namespace velqor;
using velqor::testing::recordedInput;

// A backup file as the app writes it reads back to its lists, and the
// document written from them is the file's document, byte for byte.
TEST(RecordedPerAppBackup, ABackupFileRoundTrips) {
    const auto bytes =
        velqor::testing::readAll(recordedInput(QStringLiteral("per_app_proxy/backup.json")));
    ASSERT_FALSE(bytes.isEmpty());

    const auto document = PerAppProxyBackupJson::fromFileBytes(bytes);
    ASSERT_TRUE(document.has_value()) << document.error().toStdString();
    const auto backup = PerAppProxyBackupJson::decode(*document);
    ASSERT_TRUE(backup.has_value()) << backup.error().toStdString();

    EXPECT_EQ(backup->include.selected, QStringList({QStringLiteral("org.mozilla.firefox"),
                                                     QStringLiteral("com.example.mail")}));
    EXPECT_EQ(backup->include.deselected, QStringList{QStringLiteral("com.example.bank")});
    EXPECT_EQ(backup->exclude.selected, QStringList{QStringLiteral("org.videolan.vlc")});
    EXPECT_TRUE(backup->exclude.deselected.isEmpty());

    EXPECT_EQ(PerAppProxyBackupJson::encode(*backup), *document);
    EXPECT_EQ(PerAppProxyBackupJson::toFileBytes(*document), bytes);
}
