#pragma once

#include <QtQml/qqmlregistration.h>

#include "features/settings/widget/PreferencePageModel.h"

namespace velqor {

// The general settings page: theme mode, error reporting, the action at
// closing, launch at login, silent start and the memory limit (shown as the
// inverse of "disable_memory_limit").
class GeneralPageModel : public PreferencePageModel {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit GeneralPageModel(QObject* parent = nullptr);

  protected:
    void buildTiles(ProviderContainer& container,
                    const std::shared_ptr<const Translations>& t) override;

  private:
    PreferenceTile* addThemeModeTile(ProviderContainer& container,
                                     const std::shared_ptr<const Translations>& texts);
    PreferenceTile* addAnalyticsTile(ProviderContainer& container,
                                     const std::shared_ptr<const Translations>& texts);
    PreferenceTile* addClosingTile(ProviderContainer& container,
                                   const std::shared_ptr<const Translations>& texts);
    PreferenceTile* addAutoStartTile(ProviderContainer& container,
                                     const std::shared_ptr<const Translations>& texts);
};

}  // namespace velqor
