/*
 * Answers every proxy query, whatever its target, with an HTTP proxy on localhost at the port
 * loaded from the shared atomic, followed by a direct connection.
 */
#include "core/http_client/MixedPortProxyFactory.h"

namespace velqor {

QList<QNetworkProxy> MixedPortProxyFactory::queryProxy(const QNetworkProxyQuery&) {
    const int port = port_->load();
    return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("localhost"),
                          static_cast<quint16>(port)),
            QNetworkProxy(QNetworkProxy::NoProxy)};
}

QString MixedPortProxyFactory::ruleText(int port) {
    return QStringLiteral("PROXY localhost:%1; DIRECT").arg(port);
}

}  // namespace velqor
