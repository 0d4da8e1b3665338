#include "utils/ObscureIp.h"

#include <QStringList>

namespace velqor {

QString obscureIp(const QString& address) {
    if (address.contains(u'.')) {
        const auto pieces = address.split(u'.');
        return pieces.first() + QStringLiteral(".*.*.") + pieces.last();
    }
    if (address.contains(u':')) {
        auto pieces = address.split(u':');
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            // Group lengths and empty groups survive: "fe80::1a" gives "fe80::**".
            pieces[i] = QString(pieces.at(i).size(), u'*');
        }
        return pieces.join(u':');
    }
    return QStringLiteral("*.*.*.*");
}

}  // namespace velqor
