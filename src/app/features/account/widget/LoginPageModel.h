#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/widget/PageModel.h"

namespace velqor {

// The sign-in page while it is shown: which provider's sign-in runs (one at
// a time: "google", "apple", "microsoft", or "" for none), whether the
// e-mail view stands in place of the provider buttons, and whether the
// session-expired box shows. A finished sign-in goes to "/home"; a failed
// one asks the page for the notice "Sign-in failed: " and the failure's text
// form. A quiet Apple cancel shows nothing. QML:
// features/account/widget/LoginPage.qml.
class LoginPageModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString busyProvider READ busyProvider NOTIFY busyChanged)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY busyChanged)
    Q_PROPERTY(bool emailViewShown READ emailViewShown WRITE setEmailViewShown NOTIFY
                   emailViewShownChanged)
    Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY sessionExpiredChanged)

  public:
    explicit LoginPageModel(QObject* parent = nullptr);
    ~LoginPageModel() override;

    QString busyProvider() const { return busyProvider_; }
    bool buttonsEnabled() const { return busyProvider_.isEmpty(); }
    bool emailViewShown() const { return emailViewShown_; }
    void setEmailViewShown(bool shown);
    bool sessionExpired() const { return sessionExpired_; }

    // Runs the provider's sign-in unless one is running already.
    Q_INVOKABLE void signIn(const QString& provider);

  signals:
    void busyChanged();
    void emailViewShownChanged();
    void sessionExpiredChanged();
    // The page replaces its current notice with `text`.
    void notice(const QString& text);

  protected:
    void onAttach(ProviderContainer& container) override;

  private:
    static QCoro::Task<void> runSignIn(QPointer<LoginPageModel> self, QString provider);
    void setBusyProvider(const QString& provider);

    QString busyProvider_;
    bool emailViewShown_ = false;
    bool sessionExpired_ = false;
};

}  // namespace velqor
