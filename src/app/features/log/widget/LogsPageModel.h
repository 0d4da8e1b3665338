#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

namespace velqor {

class ProviderContainer;

// The logs page's own actions beside LogsOverviewNotifier: sharing the log
// files and going back.
class LogsPageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Whether the page has a way back: pushed over the settings (narrow
    // layout), or the logs branch's root (wide), whose back leads home.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)

  public:
    explicit LogsPageModel(QObject* parent = nullptr) : QObject(parent) {}

    // Offers box.log, or app.log, to the platform's share facility; the
    // outcome is not shown (the share operation logs it).
    QCoro::Task<void> shareCoreLogs();
    QCoro::Task<void> shareAppLogs();
    Q_INVOKABLE void shareCoreLogsFromView();
    Q_INVOKABLE void shareAppLogsFromView();
    Q_INVOKABLE void back();

    bool canGoBack() const { return canGoBack_; }

    // For tests, which have no QML context: the container to act on.
    void setContainer(ProviderContainer* container);

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void canGoBackChanged();

  private:
    QCoro::Task<void> share(bool core);

    QPointer<ProviderContainer> container_;
    bool canGoBack_ = false;
};

}  // namespace velqor
