#include "features/app_update/model/UpdatePromptConfig.h"

#include <QRegularExpression>

namespace velqor {

QUrl UpdatePromptConfig::appcastAt(const QString& rawBase, const QString& owner,
                                   const QString& name) {
    static const QRegularExpression segment(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (rawBase.isEmpty() || !segment.match(owner).hasMatch() || !segment.match(name).hasMatch() ||
        owner.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('.'))) {
        return {};
    }
    QString base = rawBase;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    const QUrl url(QStringLiteral("%1/%2/%3/main/appcast.xml").arg(base, owner, name));
    return url.isValid() ? url : QUrl();
}

}  // namespace velqor
