/*
 * Turns the domain list into editor text once, at construction, and turns the edited text back
 * into a list on save, using the SmartProxyDomains helpers for both directions.
 */
#include "features/settings/widget/SmartProxyDomainsDialogModel.h"

#include "features/settings/model/SmartProxyDomains.h"

namespace velqor {

SmartProxyDomainsDialogModel::SmartProxyDomainsDialogModel(const QStringList& domains)
    : initialText_(SmartProxyDomains::editorText(domains)) {}

QUrl SmartProxyDomainsDialogModel::componentUrl() const {
    return QUrl(
        QStringLiteral("qrc:/Velqor/App/features/settings/widget/SmartProxyDomainsDialog.qml"));
}

void SmartProxyDomainsDialogModel::save(const QString& text) {
    finish(SmartProxyDomains::parse(text));
}

}  // namespace velqor
