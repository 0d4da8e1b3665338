#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include "features/settings/widget/PreferencePageModel.h"

namespace velqor {

// The "WARP" page: the WARP switch, the generation of its configuration
// (with its progress and "Missing WARP config" after a failure) and the WARP
// options, all disabled while WARP is off. The licence key is shown masked
// and its field starts empty.
class WarpOptionsPageModel : public PreferencePageModel {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit WarpOptionsPageModel(QObject* parent = nullptr);

    // The WARP switch: writes the flag, then generates when switched on
    // (nothing new while a generation runs).
    static QCoro::Task<void> changeWarp(QPointer<ProviderContainer> container, bool on);

  protected:
    void buildTiles(ProviderContainer& container,
                    const std::shared_ptr<const Translations>& t) override;

  private:
    void addGenerateTile(ProviderContainer& container, const Translations& t);
};

}  // namespace velqor
