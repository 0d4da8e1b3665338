#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include "core/async/Subscription.h"

namespace velqor {

class ProviderContainer;

// The e-mailed-code part of the sign-in page while it is shown, in two
// steps. The e-mail step sends a code to the typed address (trimmed and
// lower-cased; an address that does not look like one never reaches the
// service); the code step checks six digits and signs in, then goes to
// "/home". A failed check empties the code field and stays on the code step.
// After every sent code the resend button waits 60 s, counted down each
// second on the container's timers. Send and verify set `busy`; resend does
// not, and is offered only at 0 and while not busy. Notices are asked of the
// page through `notice`: the fixed texts, or a failure's text form with its
// first "Exception: " removed. QML: features/account/widget/EmailLoginView.qml.
class EmailLoginModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY stepChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString sentTo READ sentTo NOTIFY stepChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(int cooldown READ cooldown NOTIFY cooldownChanged)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY cooldownChanged)
    Q_PROPERTY(bool resendEnabled READ resendEnabled NOTIFY resendEnabledChanged)

  public:
    explicit EmailLoginModel(QObject* parent = nullptr);
    ~EmailLoginModel() override;

    void attach(ProviderContainer& container);

    bool codeSent() const { return codeSent_; }
    bool busy() const { return busy_; }
    QString sentTo() const { return sentTo_; }
    QString email() const { return email_; }
    void setEmail(const QString& email);
    QString code() const { return code_; }
    // Keeps the digits of `code`, at most six.
    void setCode(const QString& code);
    int cooldown() const { return cooldown_; }
    QString resendLabel() const;
    bool resendEnabled() const { return cooldown_ == 0 && !busy_; }

    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void verify();
    Q_INVOKABLE void resend();
    // Back to the e-mail step; both fields keep their texts.
    Q_INVOKABLE void useDifferentEmail();

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void stepChanged();
    void busyChanged();
    void emailChanged();
    void codeChanged();
    void cooldownChanged();
    void resendEnabledChanged();
    // The page replaces its current notice with `text`.
    void notice(const QString& text);

  private:
    enum class CodeRequest { first, resend };
    // One request of a code; a resend keeps the step and the busy state as they are.
    static QCoro::Task<void> runRequestCode(QPointer<EmailLoginModel> self, QString email,
                                            CodeRequest request);
    static QCoro::Task<void> runVerify(QPointer<EmailLoginModel> self, QString email, QString code);
    void setBusy(bool busy);
    void startCooldown();
    void setCooldown(int seconds);
    void scheduleTick();

    QPointer<ProviderContainer> container_;
    bool codeSent_ = false;
    bool busy_ = false;
    bool resending_ = false;
    QString sentTo_;
    QString email_;
    QString code_;
    int cooldown_ = 0;
    Subscription tick_;
};

}  // namespace velqor
