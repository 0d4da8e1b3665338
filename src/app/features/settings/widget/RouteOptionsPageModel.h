#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include "features/settings/widget/PreferencePageModel.h"

namespace velqor {

// The "Routing" page: ad blocking, destination resolution and the user's
// smart-proxy domains (the provisioned ones are only counted).
class RouteOptionsPageModel : public PreferencePageModel {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit RouteOptionsPageModel(QObject* parent = nullptr);

    // Opens the editor with the user's list and stores what Save gives.
    static QCoro::Task<void> editSmartProxyDomains(QPointer<ProviderContainer> container);

  protected:
    void buildTiles(ProviderContainer& container,
                    const std::shared_ptr<const Translations>& t) override;
};

}  // namespace velqor
