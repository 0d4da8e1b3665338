#pragma once

#include <QNetworkProxyFactory>
#include <atomic>
#include <memory>

namespace velqor {

// The proxy rule of AppHttpClient's route "both": "PROXY localhost:<port>;
// DIRECT", with the port read anew for every connection. The network layer
// takes the first entry; the client itself falls back to a direct connection
// when the proxy cannot be reached.
class MixedPortProxyFactory : public QNetworkProxyFactory {
  public:
    explicit MixedPortProxyFactory(std::shared_ptr<const std::atomic<int>> port)
        : port_(std::move(port)) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

    // "PROXY localhost:<port>; DIRECT".
    static QString ruleText(int port);

  private:
    std::shared_ptr<const std::atomic<int>> port_;
};

}  // namespace velqor
