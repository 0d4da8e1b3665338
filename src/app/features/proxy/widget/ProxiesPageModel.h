#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

namespace velqor {

class ProviderContainer;

// The proxies page's own actions beside ProxiesOverviewNotifier: the
// outbound-details dialog of a long-pressed tile and the way back home.
class ProxiesPageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

  public:
    explicit ProxiesPageModel(QObject* parent = nullptr) : QObject(parent) {}

    // Opens the details of the shown group's outbound at `row`.
    Q_INVOKABLE void showProxyInfo(int row);
    // Back to the page below (home); goes to "home" when there is none.
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override;

  private:
    QPointer<ProviderContainer> container_;
};

}  // namespace velqor
