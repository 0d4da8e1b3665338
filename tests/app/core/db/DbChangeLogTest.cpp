/*
 * Checks a log that tells whether a row or a table has changed since a count taken earlier.
 */
#include <gtest/gtest.h>

#include "core/db/DbChangeLog.h"

namespace velqor {
namespace {

TEST(DbChangeLogTest, RowsTablesAndTheLimit) {
    DbChangeLog log;
    log.noteRow(QStringLiteral("t"), 1);
    const quint64 since = log.count();
    log.noteRow(QStringLiteral("t"), 2);
    log.noteRow(QStringLiteral("u"), 1);
    // Row 1 was noted before the count was taken, so it is no change since then.
    EXPECT_FALSE(log.rowChangedSince(QStringLiteral("t"), 1, since));
    EXPECT_TRUE(log.rowChangedSince(QStringLiteral("t"), 2, since));
    EXPECT_FALSE(log.rowChangedSince(QStringLiteral("none"), 2, since));
    // One noted row does not make the whole table count as changed.
    EXPECT_FALSE(log.tableChangedSince(QStringLiteral("t"), since));

    // Past the limit a table's rows all count as changed, other tables' not.
    const quint64 before = log.count();
    // Runs kRowLimit + 1 times, one row past the limit. The rowids begin at 10, so row 1, asked
    // for below, is not among them.
    for (qint64 rowid = 0; rowid <= DbChangeLog::kRowLimit; ++rowid) {
        log.noteRow(QStringLiteral("t"), rowid + 10);
    }
    EXPECT_TRUE(log.tableChangedSince(QStringLiteral("t"), before));
    EXPECT_TRUE(log.rowChangedSince(QStringLiteral("t"), 1, before));
    EXPECT_FALSE(log.rowChangedSince(QStringLiteral("u"), 1, before));

    const quint64 beforeAll = log.count();
    log.noteAll();
    EXPECT_TRUE(log.rowChangedSince(QStringLiteral("u"), 1, beforeAll));
    EXPECT_TRUE(log.tableChangedSince(QStringLiteral("none"), beforeAll));
}

}  // namespace
}  // namespace velqor
