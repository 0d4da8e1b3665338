#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "core/widget/PageModel.h"
#include "features/account/model/AccountSummary.h"

namespace velqor {

// The home screen's navigation drawer while it is shown: the signed-in
// e-mail (it follows sign-in and sign-out), the outside links, the way to
// the settings, the logs and the about page, logout and the exit. Links open
// through launchExternalLink; one that cannot open is logged as a warning on
// "AppDrawer" and an error toast says so. QML:
// features/account/widget/AppDrawer.qml.
class AppDrawerModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)

  public:
    explicit AppDrawerModel(QObject* parent = nullptr);
    ~AppDrawerModel() override;

    QString email() const { return account_.email; }

    // "contactUs", "website", "rateUs", "privacy", "terms" or "download".
    Q_INVOKABLE void openLink(const QString& name);
    // The address of a link ("" for an unknown name).
    Q_INVOKABLE QString linkAddress(const QString& name) const;
    // Whether the link can open: the site's pages cannot when the build
    // has no site address, and the view then draws them unavailable.
    Q_INVOKABLE bool canOpenLink(const QString& name) const;
    // Why a link cannot open, for its tool tip ("" when it can).
    Q_INVOKABLE QString unavailableReason(const QString& name) const;
    // Navigates to the named route (the view closes the drawer first).
    Q_INVOKABLE void goToRoute(const QString& name);
    // Starts the sign-out without waiting for it (the view closes the
    // drawer first); a failure is logged on "AppDrawer" and not shown.
    Q_INVOKABLE void logout();
    // The quit sequence of the window (the tray's "Quit" runs the same):
    // the connection is aborted and the helper stopped before the window goes.
    Q_INVOKABLE void exitApp();

  signals:
    void accountChanged();

  protected:
    void onAttach(ProviderContainer& container) override;

  private:
    AccountSummary account_;
};

}  // namespace velqor
