#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "core/async/Subscription.h"
#include "core/preferences/PreferenceHolder.h"
#include "core/state/ProviderContainer.h"
#include "core/widget/PageModel.h"
#include "features/settings/widget/PreferenceTile.h"

namespace velqor {

class Translations;

// The rows of one settings page while it is shown. Once the string tree is
// there (and again whenever it changes) the page's rows are built afresh by
// `buildTiles`; the QML page draws `tiles` in order and calls their
// operations. A page starts with a fresh model.
class PreferencePageModel : public PageModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QList<QObject*> tiles READ tiles NOTIFY tilesChanged)

  public:
    explicit PreferencePageModel(QObject* parent = nullptr);
    ~PreferencePageModel() override;

    QList<QObject*> tiles() const;
    // The row titled `title` (tests and renders); nullptr when none.
    PreferenceTile* tile(const QString& title) const;

    // Back: pops when the router can, otherwise goes to `fallbackRoute()`.
    Q_INVOKABLE void back();

  signals:
    void tilesChanged();

  protected:
    void onAttach(ProviderContainer& container) override;

    // Adds the rows of the page, in order, through `add` and the helpers.
    virtual void buildTiles(ProviderContainer& container,
                            const std::shared_ptr<const Translations>& t) = 0;
    virtual QString fallbackRoute() const;

    template <class Tile>
    Tile* add(Tile* tile) {
        tile->setParent(this);
        tiles_.push_back(tile);
        return tile;
    }
    // Keeps `subscription` until the rows are built again.
    void keep(Subscription subscription);

    // A switch over a boolean preference: on when the preference is true
    // (false with `inverse`); a toggle writes the new state (its inverse).
    PreferenceTile* addSwitch(ProviderContainer& container, const PreferenceHolder<bool>& holder,
                              QString title, QString icon, bool inverse = false);

    // Sets `tile` enabled while the boolean preference `master` is true.
    void enableWhile(ProviderContainer& container, const PreferenceHolder<bool>& master,
                     PreferenceTile* tile);

  private:
    void rebuild(const std::shared_ptr<const Translations>& translations);

    std::vector<Subscription> subscriptions_;
    QList<PreferenceTile*> tiles_;
};

}  // namespace velqor
