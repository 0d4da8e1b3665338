/*
 * Serves rows straight from a shared protobuf group. setGroup() is the only writer of group_: it
 * compares the new group with the previous one, chooses between a full reset and narrow
 * dataChanged ranges, and then emits the property signals. The readers use whatever group_ holds
 * at that moment, so the pointer must be swapped at the point in the signal sequence where views
 * expect the new rows.
 */
#include "features/proxy/widget/OutboundListModel.h"

#include <algorithm>
#include <string>

namespace velqor {

namespace {

// Whether the fields the views show are equal (the selection is compared apart).
bool sameShown(const tvcore::OutboundInfo& a, const tvcore::OutboundInfo& b) {
    // A shown field added to data() must be compared here as well, or a change in it alone would
    // not be reported to the views.
    return a.tag() == b.tag() && a.tagdisplay() == b.tagdisplay() && a.type() == b.type() &&
           a.urltestdelay() == b.urltestdelay() && a.isgroup() == b.isgroup() &&
           a.groupselectedtagdisplay() == b.groupselectedtagdisplay() && a.upload() == b.upload() &&
           a.download() == b.download() && a.ipinfo().ip() == b.ipinfo().ip() &&
           a.ipinfo().country_code() == b.ipinfo().country_code() &&
           a.ipinfo().org() == b.ipinfo().org();
}

// One lasting empty string lets the conditionals in setGroup() bind a reference on both branches
// without copying a tag.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

OutboundListModel::OutboundListModel(QObject* parent) : QAbstractListModel(parent) {}

int OutboundListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent has no children.
    return parent.isValid() || !group_ ? 0 : group_->items_size();
}

QVariant OutboundListModel::data(const QModelIndex& index, int role) const {
    // rowCount() is 0 without a group, so this check also guards the dereference below.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const auto& item = group_->items(index.row());
    switch (role) {
        case TagRole:
            return QString::fromStdString(item.tag());
        case Qt::DisplayRole:
        case TagDisplayRole:
            return QString::fromStdString(item.tagdisplay());
        case TypeRole:
            return QString::fromStdString(item.type());
        case UrlTestDelayRole:
            return item.urltestdelay();
        case IsGroupRole:
            return item.isgroup();
        case GroupSelectedTagDisplayRole:
            return QString::fromStdString(item.groupselectedtagdisplay());
        case UploadRole:
            // The cast gives QVariant Qt's own 64-bit type, whichever integer type the protobuf
            // accessor returns.
            return static_cast<qint64>(item.upload());
        case DownloadRole:
            return static_cast<qint64>(item.download());
        case SelectedRole:
            // Derived from the group's selected tag, so sameShown() cannot notice a change of it
            // and setGroup() compares it separately.
            return item.tag() == group_->selected();
        case IpRole:
            return QString::fromStdString(item.ipinfo().ip());
        case CountryCodeRole:
            return QString::fromStdString(item.ipinfo().country_code());
        case OrgRole:
            return QString::fromStdString(item.ipinfo().org());
        default:
            return {};
    }
}

QHash<int, QByteArray> OutboundListModel::roleNames() const {
    return {
        {TagRole, "tag"},
        {TagDisplayRole, "tagDisplay"},
        {TypeRole, "type"},
        {UrlTestDelayRole, "urlTestDelay"},
        {IsGroupRole, "isGroup"},
        {GroupSelectedTagDisplayRole, "groupSelectedTagDisplay"},
        {UploadRole, "upload"},
        {DownloadRole, "download"},
        {SelectedRole, "selected"},
        {IpRole, "ip"},
        {CountryCodeRole, "countryCode"},
        {OrgRole, "org"},
    };
}

void OutboundListModel::setGroup(std::shared_ptr<const tvcore::OutboundGroup> group) {
    // Holding the old group here keeps it alive while the references below point into it.
    auto previous = std::exchange(group_, nullptr);
    const std::string& previousTag = previous ? previous->tag() : emptyText();
    const std::string& previousSelected = previous ? previous->selected() : emptyText();
    const std::string& nextTag = group ? group->tag() : emptyText();
    const std::string& nextSelected = group ? group->selected() : emptyText();
    // Worked out while both groups are alive: the reset branch may free the old one before it
    // emits, and previousTag and previousSelected must not be read after that.
    const bool groupMoved = nextTag != previousTag || nextSelected != previousSelected;
    const int previousCount = previous ? previous->items_size() : 0;
    const int count = group ? group->items_size() : 0;

    // Equal counts keep std::equal within both lists, and a count of 0 avoids dereferencing a null
    // group. Tags A, B followed by B, A are not the same rows; A, B with new delays are.
    const bool sameRows =
        count == previousCount &&
        (count == 0 ||
         std::equal(group->items().begin(), group->items().end(), previous->items().begin(),
                    [](const auto& a, const auto& b) { return a.tag() == b.tag(); }));
    if (!sameRows) {
        // The old group goes back first, so views asking during beginResetModel() still find the
        // rows they know.
        group_ = std::move(previous);
        beginResetModel();
        group_ = std::move(group);
        endResetModel();
        // Emitted after the reset, so handlers read the new rows. A mere reordering resets the
        // model but leaves the count unreported.
        if (count != previousCount) {
            emit countChanged();
        }
        if (groupMoved) {
            emit groupChanged();
        }
        return;
    }

    // The same rows: report the runs of rows whose tile would look different.
    group_ = std::move(group);
    int runStart = -1;
    // The loop runs one step past the last row, where changed stays false, to close a run that
    // reaches the end. With four rows of which 1, 2 and 3 changed, the run opens at 1 and is
    // reported as 1 to 3 when row is 4.
    for (int row = 0; row <= count; ++row) {
        bool changed = false;
        if (row < count) {
            // Moving the selection from row 0 to row 2 changes just those two, so they are
            // reported as two separate runs.
            const auto& now = group_->items(row);
            const auto& before = previous->items(row);
            changed = !sameShown(now, before) ||
                      (now.tag() == nextSelected) != (before.tag() == previousSelected);
        }
        if (changed && runStart < 0) {
            runStart = row;
        } else if (!changed && runStart >= 0) {
            emit dataChanged(index(runStart), index(row - 1));
            runStart = -1;
        }
    }
    if (groupMoved) {
        emit groupChanged();
    }
}

QString OutboundListModel::groupTag() const {
    return group_ ? QString::fromStdString(group_->tag()) : QString();
}

QString OutboundListModel::selectedTag() const {
    return group_ ? QString::fromStdString(group_->selected()) : QString();
}

// The answer is a copy and stays usable after setGroup() replaces the group.
std::optional<tvcore::OutboundInfo> OutboundListModel::itemAt(int row) const {
    if (row < 0 || row >= rowCount()) {
        return std::nullopt;
    }
    return group_->items(row);
}

}  // namespace velqor
