/*
 * Turns one outbound message into the title and rows of a dialog. The rows are computed once, at
 * construction, while the labels are looked up each time rowMaps runs. The maps tell only whether
 * a link exists, so the view hands a row's index back to openRow, which finds the link in the same
 * list.
 */
#include "features/common/widget/ProxyInfoDialogModel.h"

#include <QVariantMap>

#include "core/localization/StringTable.h"
#include "core/localization/Translations.h"
#include "features/common/model/OutboundInfoRows.h"
#include "tvcore.pb.h"

namespace velqor {

// Null translations are replaced by a default-constructed object, so labelOf can rely on
// translations_ being set.
ProxyInfoDialogModel::ProxyInfoDialogModel(const tvcore::OutboundInfo& outbound,
                                           std::shared_ptr<const Translations> translations,
                                           const QString& mapService, LinkOpener openLink)
    : title_(QString::fromStdString(outbound.tagdisplay())),
      rows_(OutboundInfoRows::rows(outbound, mapService)),
      translations_(translations ? std::move(translations)
                                 : std::make_shared<const Translations>()),
      openLink_(std::move(openLink)) {}

QString ProxyInfoDialogModel::labelOf(const OutboundInfoRow& row) const {
    return StringTable(translations_).t(row.labelKey);
}

QVariantList ProxyInfoDialogModel::rowMaps() const {
    QVariantList maps;
    for (const auto& row : rows_) {
        maps << QVariantMap{{QStringLiteral("label"), labelOf(row)},
                            {QStringLiteral("value"), row.value},
                            {QStringLiteral("hasLink"), !row.link.isEmpty()}};
    }
    return maps;
}

void ProxyInfoDialogModel::openRow(int index) {
    // Bounds come first, because rows_ must not be indexed with a bad value; a row without a link
    // is ignored.
    if (index < 0 || index >= rows_.size() || rows_[index].link.isEmpty() || !openLink_) {
        return;
    }
    openLink_(rows_[index].link);
}

}  // namespace velqor
