/*
 * Stateless adapters that pass QML's numbers and strings to the proxy rules and return Qt value
 * types.
 */
#include "features/proxy/widget/ProxyViews.h"

#include <QFile>

#include "features/proxy/model/OrganisationBadge.h"
#include "features/proxy/model/ProxyTileRules.h"
#include "utils/ObscureIp.h"

namespace velqor {

int ProxyViews::gridColumns(double width) {
    return ProxyTileRules::gridColumns(width);
}

QString ProxyViews::delayText(double delay) {
    // QML numbers arrive as double; the cast drops the fraction, so 120.9 is passed on as 120.
    return ProxyTileRules::delayText(static_cast<qint64>(delay));
}

QColor ProxyViews::delayColor(double delay, bool dark) {
    return ProxyTileRules::delayColor(static_cast<qint64>(delay), dark);
}

QString ProxyViews::flagImage(const QString& countryCode) {
    if (countryCode.isEmpty()) {
        return {};
    }
    const QString code = countryCode.toLower();
    const QString name = code == QStringLiteral("ir") ? QStringLiteral("ir-shir") : code;
    // QFile needs the ":/" form, and "qrc" in front turns it into a URL for QML. "DE" looks for
    // de.svg, and a code without a file gets xx.svg.
    const QString path = QStringLiteral(":/Velqor/App/assets/flags/%1.svg").arg(name);
    return QStringLiteral("qrc") +
           (QFile::exists(path) ? path : QStringLiteral(":/Velqor/App/assets/flags/xx.svg"));
}

QVariantMap ProxyViews::organisationBadge(const QString& organisation) {
    const auto found = OrganisationBadge::find(organisation);
    if (!found) {
        return {};
    }
    return {{QStringLiteral("keyword"), found->keyword}, {QStringLiteral("color"), found->color}};
}

QString ProxyViews::obscureIp(const QString& ip) {
    // The qualifier matters: a plain obscureIp(ip) would find this member and recurse.
    return velqor::obscureIp(ip);
}

}  // namespace velqor
