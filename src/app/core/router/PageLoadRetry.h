#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <chrono>

#include "core/async/Subscription.h"

namespace velqor {

class ProviderContainer;

// The way back from a page that cannot be built. When a page's component
// fails to load (the process is out of file descriptors and a QML module
// cannot be read, say) its frame shows a small error with a Retry button
// instead of a blank surface, and loads the page again by itself after a
// while: 2 s after the first failure, then twice as long each time, at most
// 30 s. Each load again first empties the engine's component cache: the
// engine keeps a module it could not read as "not installed" for good, and
// the page would fail the same way until the application restarts. The
// rest of the window goes on working meanwhile.
//
// QML (PageFrame): loadFailed() and loaded() follow the page's Loader;
// `reload` asks it to load its source again.
class PageLoadRetry : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The page's name, for the log.
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    // The page's component failed to load and is not loaded again yet.
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)

  public:
    explicit PageLoadRetry(QObject* parent = nullptr);
    ~PageLoadRetry() override;

    // How long after the `failures`-th failure in a row the page is loaded
    // again by itself.
    static std::chrono::milliseconds delayAfter(int failures);

    QString page() const { return page_; }
    void setPage(const QString& page);
    bool failed() const { return failed_; }
    int failures() const { return failures_; }

    Q_INVOKABLE void loadFailed();
    Q_INVOKABLE void loaded();
    // Loads the page again now (the Retry button, or the wait is over).
    Q_INVOKABLE void retry();

    // For tests without a QML context: the container whose timers to use.
    void setContainer(ProviderContainer* container);

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void pageChanged();
    void failedChanged();
    void reload();

  private:
    QString page_;
    QPointer<ProviderContainer> container_;
    Subscription wait_;
    int failures_ = 0;
    bool failed_ = false;
};

}  // namespace velqor
