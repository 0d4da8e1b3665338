#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "features/profile/model/ProfileEntity.h"
#include "features/profile/model/SubscriptionInfoTexts.h"

namespace velqor {

class Translations;

// The stored profiles as a list model for the profiles page, one row per
// profile in the holder's display order. The subscription texts of a row are
// made when a view first asks for them (only the shown rows pay for them).
//
// setProfiles() updates in place: rows of profiles that went are removed,
// new ones inserted, rows that changed place are moved (a selection moves
// the chosen profile to the top and the one before to its place in the
// order) and rows whose profile changed report dataChanged; the model is
// reset only when most of the order changed (another sort). So the view
// keeps its tiles and scroll position.
class ProfileListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

  public:
    enum Role {
        ProfileIdRole = Qt::UserRole + 1,
        NameRole,
        ActiveRole,
        RemoteRole,
        // The tile's accessibility label ("Active profile name: ..." or
        // "Select ... as active profile").
        AccessibleNameRole,
        HasSubscriptionRole,
        RatioRole,
        TrafficTextRole,
        TrafficLabelRole,
        RemainingTextRole,
        // The remaining text is "Expired" or "Out of quota".
        RemainingAlertRole,
        // An update of this profile started from the page is running.
        UpdatingRole,
    };
    Q_ENUM(Role)

    // The time the remaining days count from; default: now.
    using Clock = std::function<QDateTime()>;

    // More moves than this in one change reset the model instead.
    static constexpr int moveLimit = 64;

    explicit ProfileListModel(QObject* parent = nullptr);
    ~ProfileListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProfiles(const std::vector<ProfileEntity>& profiles);
    // The texts' language; every row's texts are made again.
    void setTranslations(std::shared_ptr<const Translations> translations);
    void setClock(Clock clock);
    void setUpdating(const QString& id, bool updating);

    // The profile of `id`, or null.
    const ProfileEntity* find(const QString& id) const;
    int rowOf(const QString& id) const;

  signals:
    void countChanged();

  private:
    struct Row {
        ProfileEntity profile;
        mutable std::optional<SubscriptionInfoTexts> texts;
    };

    const SubscriptionInfoTexts* textsOf(const Row& row) const;
    void moveRow(int from, int to);
    void replaceAll(const std::vector<ProfileEntity>& profiles);
    void textsChanged(int first, int last);

    std::vector<Row> rows_;
    QSet<QString> updating_;
    std::shared_ptr<const Translations> translations_;
    Clock clock_;
};

}  // namespace velqor
