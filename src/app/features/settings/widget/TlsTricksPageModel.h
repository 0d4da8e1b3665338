#pragma once

#include <QtQml/qqmlregistration.h>

#include "features/settings/widget/PreferencePageModel.h"

namespace velqor {

// The "TLS tricks" page: fragmentation, mixed-case SNI and padding. Every
// row below "Enable fragment" is disabled while it is off and still shows
// its stored value.
class TlsTricksPageModel : public PreferencePageModel {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit TlsTricksPageModel(QObject* parent = nullptr);

  protected:
    void buildTiles(ProviderContainer& container,
                    const std::shared_ptr<const Translations>& t) override;
};

}  // namespace velqor
