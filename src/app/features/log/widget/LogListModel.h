#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <vector>

#include "features/log/model/LogEntity.h"

namespace velqor {

// The shown log records as a list model, newest first (row 0 is the newest;
// the page lays the rows out from the bottom up).
//
// setEntries() updates in place: when the new list is the old one with newer
// records in front (and perhaps the oldest dropped, as the core's bounded
// buffer does), only those rows are inserted and removed; otherwise the rows
// that differ are changed and the tail is inserted or removed. The model is
// never reset, so the view keeps its rows and position.
class LogListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

  public:
    enum Role {
        // The level's name in capitals: "INFO".
        LevelRole = Qt::UserRole + 1,
        LevelColorRole,
        // "2024-05-01 08:09:10.123Z".
        TimeRole,
        // The message without its first two fields (extractMessage).
        MessageRole,
    };
    Q_ENUM(Role)

    explicit LogListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const std::vector<LogEntity>& entries);
    const std::vector<LogEntity>& entries() const { return entries_; }

    // The colour of a level's name: trace light blue, debug grey, info light
    // green, warn orange, error red accent, fatal and panic red.
    static QColor levelColor(LogLevel level);

  signals:
    void countChanged();

  private:
    bool extendsCurrent(const std::vector<LogEntity>& next, std::size_t& added) const;

    std::vector<LogEntity> entries_;
};

}  // namespace velqor
