#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

#include "features/common/model/LinkOpener.h"
#include "features/common/model/OutboundInfoRow.h"
#include "features/common/widget/DialogModel.h"

namespace tvcore {
class OutboundInfo;
}

namespace velqor {

class Translations;

// The details of one outbound: its display tag as the title, the rows of
// OutboundInfoRows, and Close. The location's value opens the map service.
class ProxyInfoDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    // One map per row: label, value, hasLink.
    Q_PROPERTY(QVariantList rows READ rowMaps CONSTANT)

  public:
    ProxyInfoDialogModel(const tvcore::OutboundInfo& outbound,
                         std::shared_ptr<const Translations> translations,
                         const QString& mapService, LinkOpener openLink);

    QString title() const { return title_; }
    const QList<OutboundInfoRow>& rows() const { return rows_; }
    QVariantList rowMaps() const;
    // The label of a row in the current language.
    QString labelOf(const OutboundInfoRow& row) const;

    QUrl componentUrl() const override {
        return QUrl(QStringLiteral("qrc:/Velqor/App/features/common/widget/ProxyInfoDialog.qml"));
    }

    // Opens the row's link (the location's map), if it has one.
    Q_INVOKABLE void openRow(int index);
    Q_INVOKABLE void close() { finish(std::nullopt); }

  private:
    QString title_;
    QList<OutboundInfoRow> rows_;
    std::shared_ptr<const Translations> translations_;
    LinkOpener openLink_;
};

}  // namespace velqor
