#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "core/state/NotifierBase.h"

namespace velqor {

// The untyped face of a preference holder for views: its key and its value
// (NOTIFY stateChanged). See PreferencesNotifier.
class PreferencesNotifierBase : public NotifierBase {
    Q_OBJECT
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QVariant value READ variantValue NOTIFY stateChanged)

  public:
    virtual QString key() const = 0;
    virtual QVariant variantValue() const = 0;

  protected:
    PreferencesNotifierBase() = default;
};

}  // namespace velqor
