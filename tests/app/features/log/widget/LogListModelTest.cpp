/*
 * Checks how log records become list rows: a text helper strips the leading fields, a time helper
 * picks the number of digits, each level gets a colour, and the model turns a new list into row
 * signals. The helpers are checked through tables of input and expected text, the model through
 * its roles and signal spies. Test records are derived from one number, so building the same
 * number twice gives equal records, and whole lists can be compared with what the model holds.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>

#include "features/log/widget/ExtractMessage.h"
#include "features/log/widget/LogListModel.h"
#include "support/ModelCheck.h"

namespace velqor {
namespace {

using namespace std::chrono;
using Time = sys_time<microseconds>;

// Each single space ends a field, so a text with one space loses only its first field and a text
// with none stays whole. Only the two leading fields go: in "a b c  d " the later double space and
// the final space survive.
TEST(ExtractMessageTest, DropsTheFirstTwoFields) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a b c d", "c d"},
        {"a b", "b"},
        {"a", "a"},
        {"", ""},
        {"a  b c", "b c"},  // the double space makes an empty second field
        {"+0000 2024-05-01 INFO dns: exchanged", "INFO dns: exchanged"},
        {"a b c  d ", "c  d "},
        {" ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extractMessage(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown))
            << '"' << c.text << '"';
    }
}

// The fraction has three digits when the microseconds are a multiple of 1000 and six otherwise:
// 123ms gives .123, while 1us gives .000001. The year 812 lies before the epoch, so its count is
// negative, and the year must still be padded to four digits.
TEST(LogTimeTextTest, ShowsMillisecondsOrAllSixDigits) {
    const auto day = sys_days{year{2024} / May / 1};
    const struct {
        Time time;
        const char* text;
    } cases[] = {
        {Time{day + 8h + 9min + 10s}, "2024-05-01 08:09:10.000Z"},
        {Time{day + 8h + 9min + 10s + 123ms}, "2024-05-01 08:09:10.123Z"},
        {Time{day + 8h + 9min + 10s + 123456us}, "2024-05-01 08:09:10.123456Z"},
        {Time{day + 23h + 59min + 59s + 1us}, "2024-05-01 23:59:59.000001Z"},
        {Time{seconds(1)}, "1970-01-01 00:00:01.000Z"},
        {Time{sys_days{year{812} / January / 2}}, "0812-01-02 00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogEntity::timeText(c.time), QString::fromLatin1(c.text));
    }
}

// The number sets both the time and the text, so equal numbers give equal records and different
// numbers differ in both. The list comparisons below depend on this.
LogEntity modelEntry(int n, LogLevel level = LogLevel::info) {
    return LogEntity{level, Time{seconds(n)}, QStringLiteral("x y record %1").arg(n)};
}

// Newest first, as the notifier hands them over: records to..from.
std::vector<LogEntity> modelRowsNewestFirst(int from, int to) {
    std::vector<LogEntity> list;
    // Counts down so that the highest number lands in row 0; when from is greater than to the list
    // is empty.
    for (int n = to; n >= from; --n) {
        list.push_back(modelEntry(n));
    }
    return list;
}

TEST(LogListModelTest, RowsShowLevelColourTimeAndMessage) {
    LogListModel model;
    // The one extra microsecond brings out the six-digit time, and the markup checks that the
    // message role hands the text on unchanged.
    model.setEntries({LogEntity{LogLevel::warn, Time{seconds(1) + 1us}, "x y <b>bold</b> text"}});
    const auto row = model.index(0);
    EXPECT_EQ(row.data(LogListModel::LevelRole).toString(), "WARN");
    EXPECT_EQ(row.data(LogListModel::LevelColorRole).value<QColor>(), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(row.data(LogListModel::TimeRole).toString(), "1970-01-01 00:00:01.000001Z");
    EXPECT_EQ(row.data(LogListModel::MessageRole).toString(), "<b>bold</b> text");
}

TEST(LogListModelTest, LevelColours) {
    const struct {
        LogLevel level;
        QColor color;
    } cases[] = {
        {LogLevel::trace, QColor(0x40, 0xC4, 0xFF)}, {LogLevel::debug, QColor(0x9E, 0x9E, 0x9E)},
        {LogLevel::info, QColor(0x8B, 0xC3, 0x4A)},  {LogLevel::warn, QColor(0xFF, 0x98, 0x00)},
        {LogLevel::error, QColor(0xFF, 0x52, 0x52)}, {LogLevel::fatal, QColor(0xF4, 0x43, 0x36)},
        {LogLevel::panic, QColor(0xF4, 0x43, 0x36)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogListModel::levelColor(c.level), c.color)
            << logLevelName(c.level).toStdString();
    }
}

// A longer buffer inserts only the new rows at the front; the core dropping
// its oldest records removes them from the end. The model never resets.
TEST(LogListModelTest, AnExtendedListInsertsOnlyTheNewRows) {
    LogListModel model;
    testing::ModelCheck check(&model);
    // The spies are attached before the first setEntries, so the counts below include the initial
    // fill. A reset is watched for because it makes an attached view drop its state, such as the
    // current item.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.setEntries(modelRowsNewestFirst(1, 300));
    model.setEntries(modelRowsNewestFirst(4, 303));  // three new, the three oldest gone
    EXPECT_EQ(model.entries(), modelRowsNewestFirst(4, 303));
    // One insertion is the first fill of 300 rows, the other the three new records 303, 302 and
    // 301 at rows 0 to 2.
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted.last().at(1).toInt(), 0);
    EXPECT_EQ(inserted.last().at(2).toInt(), 2);
    ASSERT_EQ(removed.size(), 1);
    // These numbers fix the order of the signals: in the old list of 300 rows records 3, 2 and 1
    // sit at rows 297 to 299, so the removal comes before the insertion. Inserting first would
    // have moved them to 300 to 302.
    EXPECT_EQ(removed.last().at(1).toInt(), 297);
    EXPECT_EQ(removed.last().at(2).toInt(), 299);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(resets.size(), 0);
}

TEST(LogListModelTest, AnUnrelatedListChangesRowsInPlace) {
    LogListModel model;
    testing::ModelCheck check(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    const struct {
        const char* name;
        std::vector<LogEntity> next;
    } steps[] = {
        {"filtered down", {modelEntry(7), modelEntry(2)}},
        {"other rows", {modelEntry(9), modelEntry(8), modelEntry(5), modelEntry(1)}},
        {"the same", {modelEntry(9), modelEntry(8), modelEntry(5), modelEntry(1)}},
        {"emptied", {}},
        {"refilled", modelRowsNewestFirst(1, 5)},
    };
    model.setEntries(modelRowsNewestFirst(1, 10));
    // Each step starts from the list the previous one left, so the order matters: 10 rows shrink
    // to 2, grow to 4, stay the same, go to none and come back as 5.
    for (const auto& step : steps) {
        model.setEntries(step.next);
        EXPECT_EQ(model.entries(), step.next) << step.name;
        EXPECT_EQ(model.rowCount(), static_cast<int>(step.next.size())) << step.name;
    }
    EXPECT_EQ(resets.size(), 0);
}

}  // namespace
}  // namespace velqor
