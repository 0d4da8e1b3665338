#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/state/Notifier.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// The key of the root navigator (debug label "rootNav"): its current element
// is the window content through which dialogs, sheets, the window's close
// handling and the keyboard shortcuts reach the root navigator. None until
// the navigation shell has been built; presenters then do nothing. State:
// whether an element is there.
class RootNavKey : public Notifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool hasElement READ hasElement NOTIFY stateChanged)

  public:
    static QString debugLabel() { return QStringLiteral("rootNav"); }

    QObject* currentElement() const { return element_; }
    bool hasElement() const { return !element_.isNull(); }

    // Called by the shell when it is built (and with nullptr when it goes).
    Q_INVOKABLE void setCurrentElement(QObject* element);

  protected:
    bool build() override { return hasElement(); }

  private:
    QPointer<QObject> element_;
    QMetaObject::Connection destroyed_;
};

inline const NotifierProvider<RootNavKey> rootNavKeyProvider{"rootNavKeyProvider"};

}  // namespace velqor
