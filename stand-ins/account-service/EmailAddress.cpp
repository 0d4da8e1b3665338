/*
 * Checks an address by its text alone: isValid() splits it at its single "@" and hands the two
 * halves to the helpers, which judge lengths and characters.
 */
#include "EmailAddress.h"

#include <QStringList>
#include <algorithm>

namespace velqor::accountservice {

namespace {

bool isDomainLabel(const QString& label) {
    if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-')) {
        return false;
    }
    for (const QChar c : label) {
        const bool alnum =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alnum && c != u'-') {
            return false;
        }
    }
    return true;
}

bool isLocalPart(const QString& local) {
    static const QString refused = QStringLiteral("\"(),:;<>[\\]@");
    if (local.isEmpty() || local.size() > 64 || local.startsWith(u'.') || local.endsWith(u'.') ||
        local.contains(QStringLiteral(".."))) {
        return false;
    }
    for (const QChar c : local) {
        // The range leaves 0x21 to 0x7e, so spaces, control characters and non-ASCII letters fail
        // before the refused signs are looked up.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || refused.contains(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool EmailAddress::isValid(const QString& address) {
    if (address.size() > 254) {
        return false;
    }
    const qsizetype at = address.indexOf(u'@');
    if (at < 0 || address.indexOf(u'@', at + 1) >= 0) {
        return false;
    }
    const QStringList labels = address.mid(at + 1).split(u'.');
    return isLocalPart(address.left(at)) && labels.size() >= 2 &&
           std::all_of(labels.begin(), labels.end(), isDomainLabel);
}

}  // namespace velqor::accountservice
