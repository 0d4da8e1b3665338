#pragma once

#include <QAbstractListModel>
#include <QString>
#include <memory>
#include <optional>

#include "tvcore.pb.h"

namespace velqor {

// The outbounds of one group as a list model for the views, one row per
// outbound in the group's order.
//
// setGroup() updates in place: when the new group lists the same tags in the
// same order, only the rows whose shown fields or selection changed are
// reported (dataChanged), so a republished group refreshes its tiles without
// rebuilding them; any other change of the rows resets the model.
class OutboundListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString groupTag READ groupTag NOTIFY groupChanged)
    Q_PROPERTY(QString selectedTag READ selectedTag NOTIFY groupChanged)

  public:
    enum Role {
        TagRole = Qt::UserRole + 1,
        TagDisplayRole,
        TypeRole,
        UrlTestDelayRole,
        IsGroupRole,
        GroupSelectedTagDisplayRole,
        UploadRole,
        DownloadRole,
        // The group's chosen outbound (its `selected` equals this tag).
        SelectedRole,
        IpRole,
        CountryCodeRole,
        OrgRole,
    };
    Q_ENUM(Role)

    explicit OutboundListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows `group`'s outbounds (kept, not copied); null empties the model.
    void setGroup(std::shared_ptr<const tvcore::OutboundGroup> group);
    const std::shared_ptr<const tvcore::OutboundGroup>& group() const { return group_; }

    QString groupTag() const;
    QString selectedTag() const;
    // The outbound of `row` (for a details dialog); none out of range.
    std::optional<tvcore::OutboundInfo> itemAt(int row) const;

  signals:
    void countChanged();
    void groupChanged();

  private:
    std::shared_ptr<const tvcore::OutboundGroup> group_;
};

}  // namespace velqor
