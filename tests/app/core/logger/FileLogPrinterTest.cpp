/*
 * Writes records through a FileLogPrinter into a temporary file and compares the file's bytes with
 * what FileLogPrinter::format gives for equal records. The cases follow the file's life: opened
 * and emptied at the first record, appended to, emptied from outside, and closed by dispose.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/logger/FileLogPrinter.h"
#include "support/TestFiles.h"

namespace velqor {
namespace {

using velqor::testing::readAll;

// A failed ASSERT leaves only this helper, so the calling test would go on. The QFile closes on
// return, which puts the bytes into the file before the printer touches it.
void writeFile(const QString& path, const QByteArray& content, QIODevice::OpenMode mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    file.write(content);
}

// No time is set. The tests compare printed bytes with the format of a second record made here,
// which works only while both carry the same time.
LogRecord record(const QString& message) {
    LogRecord r;
    r.level = LoggerLevel::info;
    r.loggerName = QStringLiteral("test");
    r.message = message;
    return r;
}

class FileLogPrinterTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("app.log"));
};

TEST_F(FileLogPrinterTest, OpensAtTheFirstRecordAndEmptiesThePreviousRun) {
    writeFile(path, "previous run\n", QIODevice::WriteOnly);
    FileLogPrinter printer(path);
    EXPECT_EQ(readAll(path), QByteArray("previous run\n"));  // not touched before a record

    printer.onLog(record(QStringLiteral("first")));
    printer.onLog(record(QStringLiteral("second")));

    const auto content = readAll(path);
    EXPECT_FALSE(content.contains("previous run"));
    EXPECT_EQ(content, FileLogPrinter::format(record(QStringLiteral("first"))) +
                           FileLogPrinter::format(record(QStringLiteral("second"))));
}

// The log is for its owner only, also a file an older version left readable
// by everyone.
TEST_F(FileLogPrinterTest, TheFileIsOwnerOnly) {
    for (const bool existing : {false, true}) {
        QFile::remove(path);
        if (existing) {
            writeFile(path, "previous run\n", QIODevice::WriteOnly);
            // The hexadecimal digits stand for owner, user, group and others: 0x6644 lets group
            // and others read, and the mask 0x0077 below keeps just the bits of these two.
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));
        }
        FileLogPrinter printer(path);
        printer.onLog(record(QStringLiteral("first")));
        EXPECT_EQ(QFile::permissions(path) & 0x0077, 0) << existing;
    }
}

TEST_F(FileLogPrinterTest, EmptyingTheOpenFileLeavesNoGap) {
    FileLogPrinter printer(path);
    printer.onLog(record(QStringLiteral("before the emptying, quite a long line of text")));
    // The printer still has the file open. If it went on writing at its old offset, zero bytes
    // would fill the space of the first record.
    writeFile(path, {}, QIODevice::WriteOnly | QIODevice::Truncate);  // as the log repository does

    printer.onLog(record(QStringLiteral("after")));

    const auto content = readAll(path);
    EXPECT_EQ(content, FileLogPrinter::format(record(QStringLiteral("after"))));
    EXPECT_FALSE(content.contains('\0'));
}

TEST_F(FileLogPrinterTest, DisposeClosesTheFileAndDropsLaterRecords) {
    FileLogPrinter printer(path);
    printer.onLog(record(QStringLiteral("kept")));
    printer.dispose();
    printer.onLog(record(QStringLiteral("dropped")));

    EXPECT_EQ(readAll(path), FileLogPrinter::format(record(QStringLiteral("kept"))));
}

TEST_F(FileLogPrinterTest, AFileThatCannotBeOpenedDropsRecordsQuietly) {
    // QFile does not create missing parent directories, so opening fails.
    FileLogPrinter printer(dir.filePath(QStringLiteral("missing/dir/app.log")));
    printer.onLog(record(QStringLiteral("nowhere")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/dir/app.log"))));
}

}  // namespace
}  // namespace velqor
