/*
 * Checks how AppDirectories::load() derives, creates and locks down the data directory, and what
 * it answers when that cannot be done. Every test points XDG_DATA_HOME into its own temporary
 * directory before the first load, and the fixture restores the variable afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/directories/AppDirectories.h"

namespace velqor {
namespace {

// Points XDG_DATA_HOME at a fresh place for one test.
class AppDirectoriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = qgetenv("XDG_DATA_HOME");
        ASSERT_TRUE(root.isValid());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous_); }

    void useDataHome(const QString& path) { qputenv("XDG_DATA_HOME", QFile::encodeName(path)); }

    QTemporaryDir root;

  private:
    QByteArray previous_;
};

TEST_F(AppDirectoriesTest, CreatesTheMissingDataDirectoryWithItsParents) {
    // Neither "fresh" nor "share" exists yet, so a load that made just the last level would fail.
    const auto dataHome = root.filePath(QStringLiteral("fresh/share"));
    useDataHome(dataHome);
    const auto expected = dataHome + QStringLiteral("/Velqor");
    ASSERT_FALSE(QDir(expected).exists());

    const auto directories = AppDirectories::load();

    ASSERT_TRUE(directories.has_value()) << directories.error().text.toStdString();
    EXPECT_EQ(directories->baseDir, expected);
    EXPECT_EQ(directories->workingDir, expected);
    EXPECT_EQ(directories->tempDir, QDir::tempPath());
    // Needs TMPDIR to be set for the test process: without it the right side is empty, while
    // QDir::tempPath() falls back to a default.
    EXPECT_EQ(QDir::tempPath(), QDir::cleanPath(QFile::decodeName(qgetenv("TMPDIR"))));
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(AppDirectories::getDatabaseDirectory(), expected);

    EXPECT_EQ(AppDirectories::load(), directories);  // an existing directory is fine
}

// The data directory is for its owner only, also one an older version made
// readable by everyone.
TEST_F(AppDirectoriesTest, TheDataDirectoryIsOwnerOnly) {
    const auto dataHome = root.filePath(QStringLiteral("share"));
    useDataHome(dataHome);
    const auto expected = dataHome + QStringLiteral("/Velqor");
    // Qt reports the owner's rights and the current user's rights as separate flags; the test owns
    // the directory, so both sets appear.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                               QFileDevice::WriteUser | QFileDevice::ExeUser;
    ASSERT_TRUE(AppDirectories::load());
    EXPECT_EQ(QFile::permissions(expected), ownerOnly);

    // One hex digit each for owner, user, group and others: 7, 7, 5, 5, which is mode 0755. The
    // next load must take the last two away from a directory that already exists.
    ASSERT_TRUE(QFile::setPermissions(expected, QFileDevice::Permissions(0x7755)));
    ASSERT_TRUE(AppDirectories::load());
    EXPECT_EQ(QFile::permissions(expected), ownerOnly);
}

TEST_F(AppDirectoriesTest, FailsWhenTheDirectoryCannotBeCreated) {
    // A file in place of the data home makes creating anything below it fail.
    const auto blocker = root.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    useDataHome(blocker);

    const auto directories = AppDirectories::load();

    ASSERT_FALSE(directories.has_value());
    EXPECT_TRUE(directories.error().text.contains(blocker));
}

}  // namespace
}  // namespace velqor
