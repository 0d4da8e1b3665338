#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/async/Subscription.h"
#include "core/widget/PageModel.h"
#include "features/common/widget/DialogModel.h"
#include "features/home/model/ConnectionButtonLook.h"

namespace velqor {

class ProviderContainer;
class Translations;

// The home screen's connection button while it is shown: reads the
// connection state, the active outbound's latency and the WARP settings,
// keeps the pending mark of a connect (cleared when the state moves, by a
// failed toggle, or after 30 s), and runs the tap: connect (account session
// refresh, then toggle) or disconnect (after a confirmation). The look
// itself is ConnectionButtonLook. QML: features/home/widget/ConnectionButton.qml.
class ConnectionButtonModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label NOTIFY lookChanged)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY lookChanged)
    // A path under the module, e.g. "assets/images/logo_gray.svg".
    Q_PROPERTY(QString image READ image NOTIFY lookChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY lookChanged)
    Q_PROPERTY(QString warpMark READ warpMark NOTIFY lookChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY lookChanged)

  public:
    static constexpr std::chrono::milliseconds pendingLimit{30000};

    // Asks whether to disconnect; default: the confirmation dialog.
    using Confirm = std::function<QCoro::Task<bool>(ProviderContainer&)>;

    explicit ConnectionButtonModel(QObject* parent = nullptr);
    ~ConnectionButtonModel() override;

    // Starts following the holders of `container` (QML: the container
    // exposed to the engine, once the item is complete).
    using PageModel::attach;
    void attach(ProviderContainer& container, Confirm confirm);

    const ConnectionButtonLook& look() const { return look_; }
    QString label() const { return look_.label; }
    QColor glowColor() const { return look_.glowColor; }
    QString image() const { return look_.image; }
    bool enabled() const { return look_.enabled; }
    QString warpMark() const { return look_.warpMark; }
    bool pending() const { return inputs_.pending; }

    // Runs the action of the current look (none, connect or disconnect).
    Q_INVOKABLE void tap();
    // The same, awaitable.
    QCoro::Task<void> tapAsync();

  signals:
    void lookChanged();

  protected:
    void onAttach(ProviderContainer& container) override;

  private:
    static QCoro::Task<bool> confirmWithDialog(ProviderContainer& container,
                                               QPointer<ConnectionButtonModel> self);
    static QCoro::Task<void> connectAction(QPointer<ConnectionButtonModel> self);
    static QCoro::Task<void> disconnectAction(QPointer<ConnectionButtonModel> self);
    void setPending(bool on);
    void recompute();

    Confirm confirm_;
    // The open "Disconnect?" question, closed when the connection goes.
    QPointer<DialogModel> confirmation_;
    std::shared_ptr<const Translations> translations_;
    ConnectionButtonLook::Inputs inputs_;
    ConnectionButtonLook look_;
    // One per connect; none is cancelled while the button is shown.
    std::vector<Subscription> pendingTimers_;
};

}  // namespace velqor
