#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>

#include "core/async/Subscription.h"

namespace velqor {

// Lets a QML view hold a holder for as long as the view lives:
//
//   HolderSubscription { id: connection; holder: "connectionNotifierProvider" }
//   Label { text: connection.notifier ? connection.notifier.statusText : "" }
//
// For a family member set `argument` as well. The holder is created if
// needed and kept alive (it counts as a listener) until this item is
// destroyed or names another holder. `notifier` is the holder's notifier
// object (owned by C++). Needs ProviderContainer::exposeTo(engine).
class HolderSubscription : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString holder READ holder WRITE setHolder NOTIFY holderChanged)
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY argumentChanged)
    Q_PROPERTY(QObject* notifier READ notifier NOTIFY notifierChanged)

  public:
    explicit HolderSubscription(QObject* parent = nullptr);
    ~HolderSubscription() override;

    QString holder() const { return holder_; }
    void setHolder(const QString& holder);
    QVariant argument() const { return argument_; }
    void setArgument(const QVariant& argument);
    QObject* notifier() const { return notifier_; }

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void holderChanged();
    void argumentChanged();
    void notifierChanged();

  private:
    void resubscribe();

    QString holder_;
    QVariant argument_;
    QPointer<QObject> notifier_;
    Subscription subscription_;
    bool complete_ = false;
};

}  // namespace velqor
