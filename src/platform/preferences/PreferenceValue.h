#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <variant>

namespace velqor::platform {

// One stored preference value, in one of the five kinds the store keeps:
// boolean, 64-bit integer, real, text or list of texts.
using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList>;

// The name of a value's kind, for messages ("bool", "int", "double", "String", "List<String>").
inline QString preferenceKindName(const PreferenceValue& value) {
    switch (value.index()) {
        case 0:
            return QStringLiteral("bool");
        case 1:
            return QStringLiteral("int");
        case 2:
            return QStringLiteral("double");
        case 3:
            return QStringLiteral("String");
        default:
            return QStringLiteral("List<String>");
    }
}

}  // namespace velqor::platform
