/*
 * Checks where a profile's files are placed and who may read them, using a real temporary
 * directory. The first test treats path building as pure naming: each call gives another work file
 * name beside the final config, with nothing created on disk. The second creates the directory and
 * a work file and reads their permission bits back, so it relies on a file system that keeps
 * owner, group and other bits.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "features/profile/data/PrivateFiles.h"
#include "features/profile/data/ProfilePathResolver.h"

namespace velqor {
namespace {

TEST(ProfilePathResolverTest, WorkFilesAreFreshEachCall) {
    QTemporaryDir dir;
    const ProfilePathResolver paths(dir.path());
    const QString id = QStringLiteral("0d1c8a2e-5b4f-4c1e-9f1a-2b3c4d5e6f70");
    const QString first = paths.tempFile(id);
    const QString second = paths.tempFile(id);
    EXPECT_NE(first, second);
    // The id is escaped so that it matches literally. The 36 characters between the dots fit a
    // lower-case UUID with its hyphens and no braces, and the anchors rule out any extra prefix or
    // suffix.
    const QRegularExpression name(
        QStringLiteral("^%1\\.[0-9a-f-]{36}\\.tmp\\.json$").arg(QRegularExpression::escape(id)));
    for (const auto& path : {first, second}) {
        EXPECT_EQ(QFileInfo(path).path(), paths.directory());
        EXPECT_TRUE(name.match(QFileInfo(path).fileName()).hasMatch()) << path.toStdString();
    }
    EXPECT_EQ(paths.file(id), QDir(dir.path()).filePath("configs/" + id + ".json"));
    // Naming a file touches nothing.
    EXPECT_FALSE(QFileInfo::exists(paths.directory()));
}

TEST(ProfilePathResolverTest, ConfigsAreReadableByTheOwnerOnly) {
    QTemporaryDir dir;
    const ProfilePathResolver paths(dir.path());
    constexpr auto kOwnerAll =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr auto kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto modeOf = [](const QString& path) {
        // Only the owner, group and other bits (the user bits repeat the owner's).
        return QFileInfo(path).permissions() &
               (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    };

    // The resolver creates no directory, so this call has to come before a work file can be opened
    // below.
    ASSERT_TRUE(PrivateFiles::ensureDirectory(paths.directory()));
    EXPECT_EQ(modeOf(paths.directory()), kOwnerAll);

    // An existing, open directory is tightened.
    ASSERT_TRUE(QFile::setPermissions(paths.directory(),
                                      kOwnerAll | QFileDevice::ReadOther | QFileDevice::ExeOther |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    // Starting from mode 0755, the second call has to bring the directory back to 0700 instead of
    // accepting it because it exists.
    ASSERT_TRUE(PrivateFiles::ensureDirectory(paths.directory()));
    EXPECT_EQ(modeOf(paths.directory()), kOwnerAll);

    QFile work(paths.tempFile(QStringLiteral("p")));
    ASSERT_TRUE(work.open(QIODevice::WriteOnly));
    work.write("vless://secret@host");
    work.close();
    ASSERT_TRUE(PrivateFiles::restrictFile(work.fileName()));
    EXPECT_EQ(modeOf(work.fileName()), kOwnerReadWrite);
    // A path with no file behind it is reported as false.
    EXPECT_FALSE(PrivateFiles::restrictFile(paths.file(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace velqor
