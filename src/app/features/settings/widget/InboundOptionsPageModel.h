#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include "features/settings/widget/PreferencePageModel.h"

namespace velqor {

// The "VPN / Proxy" page: the service mode, the proxy port and sharing the
// proxy with the local network.
class InboundOptionsPageModel : public PreferencePageModel {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit InboundOptionsPageModel(QObject* parent = nullptr);

    // The LAN switch, step by step: stores the value, reconnects a running
    // connection with the active profile and, when switched on and the
    // machine has a Wi-Fi address, shows the QR code of the LAN proxy.
    static QCoro::Task<void> changeLanSharing(QPointer<ProviderContainer> container, bool on);

  protected:
    void buildTiles(ProviderContainer& container,
                    const std::shared_ptr<const Translations>& t) override;
};

}  // namespace velqor
