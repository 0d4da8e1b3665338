#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/widget/PageModel.h"
#include "features/connection/model/ConnectionStatus.h"
#include "features/settings/model/ServiceMode.h"
#include "tvcore.pb.h"

namespace velqor {

class Translations;

// The home screen's active-proxy card and delay indicator while shown: the
// exit's organisation and address, the local proxy address badge (proxy and
// system-proxy modes) or the tunnel arrow, the IP-check page, the latency
// figure, and the latency test they run. QML: ActiveProxyFooter.qml and
// ActiveProxyDelayIndicator.qml.
class ActiveProxyFooterModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    // The card: connected with an active proxy, review mode off.
    Q_PROPERTY(bool cardVisible READ cardVisible NOTIFY changed)
    Q_PROPERTY(QString organisation READ organisation NOTIFY changed)
    Q_PROPERTY(QString ip READ ip NOTIFY changed)
    Q_PROPERTY(bool showPortBadge READ showPortBadge NOTIFY changed)
    Q_PROPERTY(int port READ port NOTIFY changed)
    // "127.0.0.1:<port>".
    Q_PROPERTY(QString proxyAddress READ proxyAddress NOTIFY changed)
    Q_PROPERTY(QString ipCheckUrl READ ipCheckUrl NOTIFY changed)
    // The delay indicator: only while the active proxy is plain data.
    Q_PROPERTY(bool delayVisible READ delayVisible NOTIFY changed)
    // 0 testing, 1 timeout, 2 result.
    Q_PROPERTY(int delayKind READ delayKind NOTIFY changed)
    Q_PROPERTY(QString delayText READ delayText NOTIFY changed)
    Q_PROPERTY(QString delayLabel READ delayLabel NOTIFY changed)

  public:
    explicit ActiveProxyFooterModel(QObject* parent = nullptr);
    ~ActiveProxyFooterModel() override;

    bool cardVisible() const;
    QString organisation() const;
    QString ip() const;
    bool showPortBadge() const { return serviceMode_ != ServiceMode::tun; }
    int port() const { return port_; }
    QString proxyAddress() const;
    QString ipCheckUrl() const;
    bool delayVisible() const { return proxyIsData_; }
    int delayKind() const;
    QString delayText() const;
    QString delayLabel() const;

    // Asks the active proxy for a latency test; errors are logged.
    Q_INVOKABLE void urlTest();
    // Opens the IP-check page in the system browser.
    Q_INVOKABLE void openIpCheck();
    // Copies "127.0.0.1:<port>" and confirms it with a toast.
    Q_INVOKABLE void copyProxyAddress();

  signals:
    void changed();

  protected:
    void onAttach(ProviderContainer& container) override;

  private:
    std::shared_ptr<const Translations> translations_;
    bool reviewMode_ = false;
    bool connected_ = false;
    std::optional<tvcore::OutboundInfo> proxy_;
    bool proxyIsData_ = false;
    ServiceMode serviceMode_ = ServiceMode::systemProxy;
    int port_ = 0;
    QString serverIpCheckUrl_;
};

}  // namespace velqor
