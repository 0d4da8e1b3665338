#pragma once

#include <QtQml/qqmlregistration.h>

#include "features/settings/widget/PreferencePageModel.h"

namespace velqor {

// The about page: the product's name and version, the build banner for the
// clipboard, and the rows "Check for update" (general release channel only;
// busy while a check runs, still tappable), "Open working directory", then,
// after a divider, the terms and the privacy pages of the product web site.
//
// While attached it follows the release check and answers a new state:
// notAvailable with a success toast (3 s), available and ignored with the
// new-version dialog, error with an error toast of the short error (5 s).
// Leaving the page drops the listener, so a check that ends later shows
// nothing.
class AboutPageModel : public PreferencePageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString presentVersion READ presentVersion NOTIFY tilesChanged)
    // Index of the first row after the divider.
    Q_PROPERTY(int linksStart READ linksStart NOTIFY tilesChanged)

  public:
    explicit AboutPageModel(QObject* parent = nullptr);

    QString presentVersion() const;
    int linksStart() const { return linksStart_; }

    // Puts the three-line build banner on the clipboard as plain text.
    Q_INVOKABLE void addToClipboard();

  protected:
    void buildTiles(ProviderContainer& container,
                    const std::shared_ptr<const Translations>& t) override;
    QString fallbackRoute() const override;

  private:
    int linksStart_ = 0;
};

}  // namespace velqor
