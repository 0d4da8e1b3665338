/*
 * Cuts the leading fields off a record, keeping inner double spaces: "a b c  d" becomes "c  d".
 */
#include "features/log/widget/ExtractMessage.h"

#include <QStringList>

namespace velqor {

QString extractMessage(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() > 2) {
        return parts.mid(2).join(QLatin1Char(' '));
    }
    // Splitting yields at least one part, even for empty text.
    return parts.last();
}

}  // namespace velqor
