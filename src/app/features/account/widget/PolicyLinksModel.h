#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

namespace velqor {

class ProviderContainer;

// The two links of the policy line under the sign-in page: "terms" and
// "privacy", the product site's pages "/terms" and "/privacy", opened in the
// external browser through launchExternalLink. One that cannot open is
// logged as a warning on "PolicyAgreementFooter". QML:
// features/account/widget/PolicyAgreementFooter.qml.
class PolicyLinksModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

  public:
    explicit PolicyLinksModel(QObject* parent = nullptr);

    void attach(ProviderContainer& container) { container_ = &container; }

    // The address of "terms" or "privacy" ("" for another name).
    Q_INVOKABLE QString address(const QString& name) const;
    // Whether the link can open (not when the build has no site address;
    // the footer then shows its name as plain text).
    Q_INVOKABLE bool canOpen(const QString& name) const;
    Q_INVOKABLE void open(const QString& name);

    void classBegin() override {}
    void componentComplete() override;

  private:
    QPointer<ProviderContainer> container_;
};

}  // namespace velqor
