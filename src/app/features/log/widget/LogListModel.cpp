/*
 * Serves log records to a list view and updates them with as few row changes as it can.
 * setEntries() asks extendsCurrent() whether the new list is the old one moved along; if so, only
 * the ends change, otherwise rows are compared one by one. Each change is announced through the
 * model's signals, so views can keep the rows that stay.
 */
#include "features/log/widget/LogListModel.h"

#include <algorithm>

#include "features/log/widget/ExtractMessage.h"

namespace velqor {

LogListModel::LogListModel(QObject* parent) : QAbstractListModel(parent) {}

int LogListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows, and a record has no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    // A stale or foreign index gives an empty value instead of reading past the records.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const LogEntity& entry = entries_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case LevelRole:
            return logLevelName(entry.level).toUpper();
        case LevelColorRole:
            return levelColor(entry.level);
        case TimeRole:
            return LogEntity::timeText(entry.time);
        case MessageRole:
            return extractMessage(entry.message);
        default:
            return {};
    }
}

QHash<int, QByteArray> LogListModel::roleNames() const {
    return {{LevelRole, "level"},
            {LevelColorRole, "levelColor"},
            {TimeRole, "time"},
            {MessageRole, "message"}};
}

QColor LogListModel::levelColor(LogLevel level) {
    switch (level) {
        case LogLevel::trace:
            return QColor(0x40, 0xC4, 0xFF);  // light blue accent
        case LogLevel::debug:
            return QColor(0x9E, 0x9E, 0x9E);  // grey
        case LogLevel::info:
            return QColor(0x8B, 0xC3, 0x4A);  // light green
        case LogLevel::warn:
            return QColor(0xFF, 0x98, 0x00);  // orange
        case LogLevel::error:
            return QColor(0xFF, 0x52, 0x52);  // red accent
        case LogLevel::fatal:
        case LogLevel::panic:
            return QColor(0xF4, 0x43, 0x36);  // red
    }
    // Reached only by a value outside the enum, which gets the grey of debug.
    return QColor(0x9E, 0x9E, 0x9E);
}

// Whether `next` is the current rows with `added` newer rows in front and
// perhaps some of the oldest rows gone.
bool LogListModel::extendsCurrent(const std::vector<LogEntity>& next, std::size_t& added) const {
    if (entries_.empty() || next.empty()) {
        return false;
    }
    // Looks for the present newest row in the new list. From c, b, a to e, d, c, b it is found at
    // place 2, so two rows are added and two kept.
    const auto newestKept = std::find(next.begin(), next.end(), entries_.front());
    if (newestKept == next.end()) {
        return false;
    }
    added = static_cast<std::size_t>(newestKept - next.begin());
    const std::size_t kept = next.size() - added;
    // The comparison below reads as many current rows as are kept, so there must be enough.
    // Repeated records can lead here: from c, b to c, c, b the first c matches, which would mean
    // three kept rows out of two.
    if (kept > entries_.size()) {
        return false;
    }
    return std::equal(newestKept, next.end(), entries_.begin());
}

void LogListModel::setEntries(const std::vector<LogEntity>& next) {
    const auto before = entries_.size();
    std::size_t added = 0;
    if (extendsCurrent(next, added)) {
        const std::size_t kept = next.size() - added;
        // The oldest rows go first, while `kept` still counts from row 0; inserting in front would
        // shift them. In the example above, row 2 is removed and then rows 0 and 1 are inserted.
        if (kept < entries_.size()) {
            beginRemoveRows({}, static_cast<int>(kept), static_cast<int>(entries_.size() - 1));
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
            endRemoveRows();
        }
        if (added > 0) {
            beginInsertRows({}, 0, static_cast<int>(added - 1));
            entries_.insert(entries_.begin(), next.begin(),
                            next.begin() + static_cast<std::ptrdiff_t>(added));
            endInsertRows();
        }
    } else {
        const std::size_t common = std::min(entries_.size(), next.size());
        // `common` stands for "nothing changed", as no compared row can have that number.
        std::size_t first = common;
        std::size_t last = 0;
        for (std::size_t row = 0; row < common; ++row) {
            if (!(entries_[row] == next[row])) {
                entries_[row] = next[row];
                first = std::min(first, row);
                last = row;
            }
        }
        if (first < common) {
            // One signal spans the first to the last changed row, including equal rows between
            // them.
            emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
        }
        // Past the common rows, the surplus is removed or the missing rows are appended. From c,
        // b, a to x, y, rows 0 and 1 are overwritten and row 2 goes; an empty list removes every
        // row.
        if (next.size() < entries_.size()) {
            beginRemoveRows({}, static_cast<int>(common), static_cast<int>(entries_.size() - 1));
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(common), entries_.end());
            endRemoveRows();
        } else if (next.size() > entries_.size()) {
            beginInsertRows({}, static_cast<int>(common), static_cast<int>(next.size() - 1));
            entries_.insert(entries_.end(), next.begin() + static_cast<std::ptrdiff_t>(common),
                            next.end());
            endInsertRows();
        }
    }
    // Compares sizes only: one row added and one dropped leaves the count as it was, with no
    // signal.
    if (entries_.size() != before) {
        emit countChanged();
    }
}

}  // namespace velqor
