/*
 * Checks that appDirectoriesProvider yields directories created under XDG_DATA_HOME, and that a
 * failed creation reaches both the awaited future and the holder's state. Each test sets the
 * variable before it asks its own container for the future; the fixture puts the former value
 * back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/state/Holders.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::runTask;

namespace {

class AppDirectoriesProviderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = qgetenv("XDG_DATA_HOME");
        ASSERT_TRUE(root.isValid());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous_); }

    QTemporaryDir root;

  private:
    QByteArray previous_;
};

TEST_F(AppDirectoriesProviderTest, YieldsTheCreatedDirectories) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("share")));
    ProviderContainer container;
    const auto directories = runTask(container.future(appDirectoriesProvider));
    EXPECT_EQ(directories.workingDir, root.filePath("share/Velqor"));
    EXPECT_TRUE(QDir(directories.workingDir).exists());
}

TEST_F(AppDirectoriesProviderTest, AFailedCreationFailsTheHolder) {
    // A regular file stands where the data home should be, so no directory can be made below it.
    const auto blocker = root.filePath("file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));

    ProviderContainer container;
    EXPECT_THROW(runTask(container.future(appDirectoriesProvider)), std::exception);
    // Read after the throw: the holder must keep the error, with the path in its text.
    const auto state = container.read(appDirectoriesProvider);
    ASSERT_TRUE(state.hasError());
    EXPECT_TRUE(state.error()->text.contains(blocker));
}

}  // namespace
