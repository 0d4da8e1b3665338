/*
 * Turns each new list of profiles into row removals, moves, inserts and data changes against the
 * rows already held, or into a model reset when too many rows would move. Reads go through data(),
 * which makes a row's subscription texts on first use from the clock and the translations; a
 * change of either, or of the profile, drops the kept texts so that the next read makes them
 * again. Ids marked as updating are held apart from the rows and outlast a reset. Rows are matched
 * by id, so the ids in a list must be distinct.
 */
#include "features/profile/model/ProfileListModel.h"

#include <algorithm>

#include "core/localization/Translations.h"

namespace velqor {

namespace {

// Which entries of `order` (indexes into the new list) lie on one longest
// increasing run: the rows that can stay while the others move around them.
std::vector<bool> longestIncreasingRun(const std::vector<int>& order) {
    std::vector<int> tails;  // index into `order` of the smallest tail per length
    std::vector<int> before(order.size(), -1);
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        // The values behind tails rise, so a binary search finds the run this entry extends. For
        // order {2, 0, 1}, 0 replaces 2 as the tail of length one, then 1 is appended with
        // before[2] = 1.
        const auto at = std::lower_bound(tails.begin(), tails.end(), order[i],
                                         [&](int k, int value) { return order[k] < value; });
        if (at != tails.begin()) {
            before[i] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> stays(order.size(), false);
    // Walks back from the end of the longest run until before gives -1; an empty order skips the
    // loop. With {2, 0, 1} it marks entries 2 and 1, so only the first row has to move.
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[i]) {
        stays[i] = true;
    }
    return stays;
}

}  // namespace

ProfileListModel::ProfileListModel(QObject* parent)
    : QAbstractListModel(parent),
      translations_(std::make_shared<Translations>()),
      clock_([] { return QDateTime::currentDateTimeUtc(); }) {}

ProfileListModel::~ProfileListModel() = default;

int ProfileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

const SubscriptionInfoTexts* ProfileListModel::textsOf(const Row& row) const {
    const auto* remote = row.profile.remote();
    if (!remote || !remote->subInfo) {
        return nullptr;
    }
    // Kept in the row even from a const method, as texts is mutable. The clock is read only at
    // this moment, so the remaining time shown stands still until texts is reset.
    if (!row.texts) {
        row.texts.emplace(*remote->subInfo, clock_(), *translations_);
    }
    return &*row.texts;
}

QVariant ProfileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const ProfileEntity& profile = row.profile;
    switch (role) {
        case ProfileIdRole:
            return profile.id();
        case Qt::DisplayRole:
        case NameRole:
            return profile.name();
        case ActiveRole:
            return profile.active();
        case RemoteRole:
            return profile.remote() != nullptr;
        case AccessibleNameRole: {
            const auto& texts = translations_->pages().profiles();
            return profile.active() ? texts.activeProfileName(profile.name())
                                    : texts.nonActiveProfileName(profile.name());
        }
        case HasSubscriptionRole:
            // Asking for this role already makes the texts, which the roles below then reuse.
            return textsOf(row) != nullptr;
        case RatioRole: {
            const auto* texts = textsOf(row);
            return texts ? texts->ratio() : 0.0;
        }
        case TrafficTextRole: {
            const auto* texts = textsOf(row);
            return texts ? texts->trafficText() : QString();
        }
        case TrafficLabelRole: {
            const auto* texts = textsOf(row);
            return texts ? texts->trafficLabel() : QString();
        }
        case RemainingTextRole: {
            const auto* texts = textsOf(row);
            return texts ? texts->remainingText() : QString();
        }
        case RemainingAlertRole: {
            const auto* texts = textsOf(row);
            return texts ? texts->remainingIsAlert() : false;
        }
        case UpdatingRole:
            // Looked up by id, not by row, so the flag follows a profile when its row moves.
            return updating_.contains(profile.id());
        default:
            return {};
    }
}

QHash<int, QByteArray> ProfileListModel::roleNames() const {
    return {
        {ProfileIdRole, "profileId"},
        {NameRole, "name"},
        {ActiveRole, "active"},
        {RemoteRole, "remote"},
        {AccessibleNameRole, "accessibleName"},
        {HasSubscriptionRole, "hasSubscription"},
        {RatioRole, "ratio"},
        {TrafficTextRole, "trafficText"},
        {TrafficLabelRole, "trafficLabel"},
        {RemainingTextRole, "remainingText"},
        {RemainingAlertRole, "remainingAlert"},
        {UpdatingRole, "updating"},
    };
}

void ProfileListModel::moveRow(int from, int to) {
    // Qt refuses to move a row onto itself, and endMoveRows() may not follow a refused begin.
    if (from == to) {
        return;
    }
    // Qt takes the destination as the row to insert before, numbered as it was before the move, so
    // a move down needs one more. From 1 to 3 passes 4, and the rotation shifts rows 2 and 3 up
    // and leaves the old row 1 at 3.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    auto moving = rows_.begin() + from;
    if (to > from) {
        std::rotate(moving, moving + 1, rows_.begin() + to + 1);
    } else {
        std::rotate(rows_.begin() + to, moving, moving + 1);
    }
    endMoveRows();
}

void ProfileListModel::replaceAll(const std::vector<ProfileEntity>& profiles) {
    const int before = rowCount();
    beginResetModel();
    rows_.clear();
    rows_.reserve(profiles.size());
    for (const auto& profile : profiles) {
        rows_.push_back(Row{profile, std::nullopt});
    }
    endResetModel();
    if (before != rowCount()) {
        emit countChanged();
    }
}

void ProfileListModel::setProfiles(const std::vector<ProfileEntity>& profiles) {
    const int before = rowCount();
    // With either side empty there is no row to keep, so a reset does the work; two empty lists
    // emit nothing.
    if (rows_.empty() || profiles.empty()) {
        if (!rows_.empty() || !profiles.empty()) {
            replaceAll(profiles);
        }
        return;
    }
    QHash<QString, int> target;
    target.reserve(static_cast<qsizetype>(profiles.size()));
    for (int i = 0; i < static_cast<int>(profiles.size()); ++i) {
        target.insert(profiles[static_cast<std::size_t>(i)].id(), i);
    }

    // Rows of profiles that went, in runs from the end.
    for (int row = rowCount() - 1; row >= 0;) {
        if (target.contains(rows_[static_cast<std::size_t>(row)].profile.id())) {
            --row;
            continue;
        }
        // Widens the run downwards so that neighbouring rows go in one removal: if rows 2 and 3 of
        // five went, row is 3 and first becomes 2, and the scan resumes at 1. Going from the end
        // leaves the lower indexes valid.
        int first = row;
        while (first > 0 &&
               !target.contains(rows_[static_cast<std::size_t>(first - 1)].profile.id())) {
            --first;
        }
        beginRemoveRows(QModelIndex(), first, row);
        rows_.erase(rows_.begin() + first, rows_.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }

    // The rows that keep their relative order stay; the others move.
    std::vector<int> order;
    order.reserve(rows_.size());
    for (const auto& row : rows_) {
        // The rows left all have their id in target, so the lookup never falls back to its default
        // of 0.
        order.push_back(target.value(row.profile.id()));
    }
    const auto stays = longestIncreasingRun(order);
    int moves = 0;
    for (std::size_t i = 0; i < stays.size(); ++i) {
        moves += stays[i] ? 0 : 1;
    }
    if (moves > moveLimit) {
        replaceAll(profiles);
        return;
    }
    QSet<QString> moving;
    for (std::size_t i = 0; i < stays.size(); ++i) {
        if (!stays[i]) {
            moving.insert(rows_[i].profile.id());
        }
    }

    const int count = static_cast<int>(profiles.size());
    for (int i = 0; i < count; ++i) {
        const ProfileEntity& next = profiles[static_cast<std::size_t>(i)];
        // A row ahead of its place goes straight to it (a profile that moved
        // down the list), so the rows after it need not move up one by one.
        while (i < rowCount() && rows_[static_cast<std::size_t>(i)].profile.id() != next.id() &&
               moving.remove(rows_[static_cast<std::size_t>(i)].profile.id())) {
            // Rows still to be inserted can put the place past the end, hence the limit. Going
            // from A, B to B, X, A, the place of A is 2 but the last row is 1; A goes there, and
            // inserting X at 1 later pushes it to 2. Each id leaves moving when sent, so no row is
            // sent down twice and the loop ends.
            const int place = target.value(rows_[static_cast<std::size_t>(i)].profile.id());
            moveRow(i, std::min(place, rowCount() - 1));
        }
        if (i < rowCount() && rows_[static_cast<std::size_t>(i)].profile.id() == next.id()) {
            // In place.
        } else {
            // Rows before i are settled and row i was just ruled out, so the search starts after
            // it. This is the path of a profile that moved up: from A, B, C to C, A, B, row 2
            // moves to 0 and the others stay in place.
            int found = -1;
            for (int j = i + 1; j < rowCount(); ++j) {
                if (rows_[static_cast<std::size_t>(j)].profile.id() == next.id()) {
                    found = j;
                    break;
                }
            }
            if (found >= 0) {
                moving.remove(next.id());
                moveRow(found, i);
            } else {
                beginInsertRows(QModelIndex(), i, i);
                rows_.insert(rows_.begin() + i, Row{next, std::nullopt});
                endInsertRows();
                // The new row already holds next, so the comparison below has nothing to report.
                continue;
            }
        }
        Row& row = rows_[static_cast<std::size_t>(i)];
        if (!(row.profile == next)) {
            row.profile = next;
            // The texts were made from the old profile and must go before views are told to read
            // again.
            row.texts.reset();
            emit dataChanged(index(i), index(i));
        }
    }
    // Compared with the count on entry, so one removal and one insert together emit no
    // countChanged.
    if (before != rowCount()) {
        emit countChanged();
    }
}

void ProfileListModel::textsChanged(int first, int last) {
    for (int row = first; row <= last; ++row) {
        rows_[static_cast<std::size_t>(row)].texts.reset();
    }
    // An empty model passes last as -1, which skips both the loop and the signal.
    if (first <= last) {
        emit dataChanged(index(first), index(last));
    }
}

void ProfileListModel::setTranslations(std::shared_ptr<const Translations> translations) {
    // A null pointer is ignored, so translations_ keeps the object made in the constructor or a
    // later one and can be dereferenced freely.
    if (!translations || translations == translations_) {
        return;
    }
    translations_ = std::move(translations);
    textsChanged(0, rowCount() - 1);
}

void ProfileListModel::setClock(Clock clock) {
    // An empty function would throw when textsOf() calls it, so it is replaced by the current UTC
    // time.
    clock_ = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
    textsChanged(0, rowCount() - 1);
}

void ProfileListModel::setUpdating(const QString& id, bool updating) {
    const bool changed = updating ? !updating_.contains(id) : updating_.contains(id);
    if (!changed) {
        return;
    }
    if (updating) {
        updating_.insert(id);
    } else {
        updating_.remove(id);
    }
    // The id may have no row yet; it is remembered all the same, and data() reports it once the
    // row exists.
    const int row = rowOf(id);
    if (row >= 0) {
        emit dataChanged(index(row), index(row), {UpdatingRole});
    }
}

const ProfileEntity* ProfileListModel::find(const QString& id) const {
    const int row = rowOf(id);
    // Points into rows_, so the result must not be kept across a call of setProfiles().
    return row >= 0 ? &rows_[static_cast<std::size_t>(row)].profile : nullptr;
}

int ProfileListModel::rowOf(const QString& id) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (rows_[static_cast<std::size_t>(row)].profile.id() == id) {
            return row;
        }
    }
    return -1;
}

}  // namespace velqor
