#pragma once

#include <QtQml/qqmlregistration.h>

#include "core/widget/PageModel.h"

namespace velqor {

// The proxies page's own actions beside ProxiesOverviewNotifier: the
// outbound-details dialog of a long-pressed tile and the way back home.
class ProxiesPageModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit ProxiesPageModel(QObject* parent = nullptr)
        : PageModel(QStringLiteral("ProxiesPage"), parent) {}

    // Opens the details of the shown group's outbound at `row`.
    Q_INVOKABLE void showProxyInfo(int row);
    // Back to the page below (home); goes to "home" when there is none.
    Q_INVOKABLE void back();

  protected:
    void onAttach(ProviderContainer&) override {}
};

}  // namespace velqor
