#pragma once

#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "core/async/Subscription.h"
#include "features/settings/widget/PreferencePageModel.h"

namespace velqor {

// The theme mode tile on its own, for views other than the general page
// (the navigation drawer): one row, the same tile the general page shows.
// QML: features/settings/widget/ThemeModePrefTile.qml.
class ThemeModePrefTileModel : public PreferencePageModel {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit ThemeModePrefTileModel(QObject* parent = nullptr);

    // The theme mode tile: icon and subtitle follow the stored mode; a tap
    // opens the picker (system, light, black) and stores the choice; the
    // picker's reset sets the system mode. `keep` holds the subscription.
    static PreferenceTile* make(ProviderContainer& container,
                                const std::shared_ptr<const Translations>& texts, QObject* parent,
                                const std::function<void(Subscription)>& keep);

  protected:
    void buildTiles(ProviderContainer& container,
                    const std::shared_ptr<const Translations>& t) override;
};

}  // namespace velqor
