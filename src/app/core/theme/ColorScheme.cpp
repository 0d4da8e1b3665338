/*
 * Lists and looks up the colour roles through the gadget's meta-object, so a member counts as a
 * role only if it has a Q_PROPERTY; `dark` has none and gives no role.
 */
#include "core/theme/ColorScheme.h"

#include <QMetaProperty>

namespace velqor {

QStringList ColorScheme::roleNames() {
    QStringList names;
    const QMetaObject& meta = staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        names << QString::fromLatin1(meta.property(i).name());
    }
    return names;
}

std::optional<QColor> ColorScheme::role(const QString& name) const {
    const int index = staticMetaObject.indexOfProperty(name.toLatin1().constData());
    if (index < 0) {
        return std::nullopt;
    }
    return staticMetaObject.property(index).readOnGadget(this).value<QColor>();
}

}  // namespace velqor
