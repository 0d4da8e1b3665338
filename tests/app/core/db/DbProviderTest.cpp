/*
 * Exercises dbProvider inside a ProviderContainer whose directories point into a temporary folder.
 * The directories arrive asynchronously, so a test awaits appDirectoriesProvider before it reads
 * dbProvider, which throws until then. Queries then go through the shared database object, and a
 * damaged file shows up as a renamed copy plus a held notification.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/async/Completer.h"
#include "core/db/DbProvider.h"
#include "core/state/Holders.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::runTask;

namespace {

Directories directoriesIn(const QTemporaryDir& dir) {
    return Directories{dir.path(), QDir::tempPath(), dir.path()};
}

}  // namespace

TEST(DbProviderTest, OneDatabaseInTheWorkingDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProviderContainer container({appDirectoriesProvider.overrideWithValue(directoriesIn(dir))});
    // dbProvider is read synchronously below, so the directories must have resolved first.
    runTask(container.future(appDirectoriesProvider));

    const auto db = container.read(dbProvider);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->filePath(), dir.filePath("db.sqlite"));
    EXPECT_EQ(container.read(dbProvider), db);  // the same one for everyone

    // The result is a constant; running a job at all is what makes the file appear on disk.
    const auto version = runTask(db->run([](DbConnection& c) -> tl::expected<int, DbError> {
        Q_UNUSED(c);
        return 1;
    }));
    EXPECT_TRUE(version.has_value());
    EXPECT_TRUE(QFile::exists(dir.filePath("db.sqlite")));
}

// Read before the directories are there, it fails; it is built as soon as they arrive.
TEST(DbProviderTest, WaitsForTheDirectories) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Completer<Directories> directories;
    ProviderContainer container(
        {appDirectoriesProvider.overrideWith([directories](Ref) -> QCoro::Task<Directories> {
            co_return co_await directories.future();
        })});

    auto sub = container.subscribe(dbProvider);
    EXPECT_THROW(container.read(dbProvider), std::exception);

    directories.complete(directoriesIn(dir));
    runTask(container.future(appDirectoriesProvider));
    EXPECT_EQ(container.read(dbProvider)->filePath(), dir.filePath("db.sqlite"));
}

// A database file that cannot be read is announced once with an error toast
// that names where it was kept; held until the root view's overlay takes it.
TEST(DbProviderTest, AKeptDamagedFileIsAnnouncedWithAnErrorToast) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The inner scope closes the file before the database opens it. 4096 '#' bytes lack
        // SQLite's header, so it is not a database.
        QFile file(dir.filePath("db.sqlite"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '#'));
    }
    ProviderContainer container({appDirectoriesProvider.overrideWithValue(directoriesIn(dir))});
    runTask(container.future(appDirectoriesProvider));
    const auto db = container.read(dbProvider);
    // The second query must neither set aside another file nor add a second toast.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(runTask(db->run([](DbConnection& c) {
            return c.select(QStringLiteral("SELECT * FROM profile_entries"));
        })));
    }
    const auto kept = QDir(dir.path()).entryList({"db.sqlite.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);

    const auto toasts = container.read(inAppNotificationControllerProvider)->takeHeld();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.front().type, NotificationType::error);
    EXPECT_TRUE(toasts.front().message.contains(dir.filePath(kept.front())));
}
