#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <map>
#include <memory>

#include "features/common/widget/DialogPresenter.h"

namespace velqor {

class RootNavKey;

// The root navigator's element in QML: it registers itself with the root
// navigator key and shows each presented dialog as a modal popup over the
// window (the dialog's QML file gets `model`), taking the popup away once
// the dialog has finished.
//
//   DialogHost { anchors.fill: parent; navKey: navKeySubscription.notifier }
// Registered for QML as Velqor.App/DialogHost (CommonWidgetTypes.cpp).
class DialogHost : public QQuickItem, public DialogPresenter {
    Q_OBJECT
    Q_PROPERTY(QObject* navKey READ navKey WRITE setNavKey NOTIFY navKeyChanged)

  public:
    explicit DialogHost(QQuickItem* parent = nullptr);
    ~DialogHost() override;

    QObject* navKey() const;
    void setNavKey(QObject* key);

    void present(std::shared_ptr<DialogModel> model) override;
    // The popups now open, oldest first.
    Q_INVOKABLE QList<QObject*> openDialogs() const;

  signals:
    void navKeyChanged();

  protected:
    void componentComplete() override;

  private:
    void registerWithKey();
    void close(DialogModel* model);

    QPointer<RootNavKey> navKey_;
    struct Open {
        std::shared_ptr<DialogModel> model;
        QPointer<QObject> popup;
        int order;
    };
    std::map<DialogModel*, Open> open_;
    int nextOrder_ = 0;
};

}  // namespace velqor
