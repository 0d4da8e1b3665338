#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <vector>

#include "core/async/Subscription.h"
#include "core/router/PageEntry.h"
#include "core/router/RoutingConfig.h"
#include "core/state/Notifier.h"

namespace velqor {

// The application router. It resolves locations against the current routing
// configuration, runs the redirect before every navigation and on every
// refresh (sign-in state, deep link, the two start-up preferences), keeps
// one page stack per shell branch and tells the view how the stacks change.
// A location that matches no route shows the error page, which goes to
// "home" after the frame. State: a revision that grows with every change.
//
// QML: `topLevel` is "loading" (empty surface), "shell" (the branches),
// "root" (a page on the root navigator outside the shell: `rootPage`) or
// "error" (empty surface). The shell shows branch `currentBranch` of
// `branches`; `branchStack(i)` gives a branch's pages, and branchReset /
// pagePushed / pagePopped say how a stack changed.
class AppRouterNotifier : public Notifier<int> {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY stateChanged)
    Q_PROPERTY(QString topLevel READ topLevel NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap rootPage READ rootPage NOTIFY stateChanged)
    Q_PROPERTY(QStringList branches READ branches NOTIFY configChanged)
    Q_PROPERTY(int configRevision READ configRevision NOTIFY configChanged)
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY stateChanged)
    Q_PROPERTY(bool hasWayBack READ hasWayBack NOTIFY stateChanged)

  public:
    QString location() const { return location_; }
    QString topLevel() const { return topLevel_; }
    QVariantMap rootPage() const;
    QStringList branches() const { return config_.branches; }
    int configRevision() const { return configRevision_; }
    int currentBranch() const { return currentBranch_; }
    const RoutingConfig& config() const { return config_; }
    QString pendingAppLink() const { return pendingAppLink_; }
    // The pages of a branch, root first (empty for a branch not shown yet).
    const std::vector<PageEntry>& stackOf(int branch) const;

    Q_INVOKABLE QVariantList branchStack(int branch) const;
    // The location of a named route without parameters ("" for none).
    Q_INVOKABLE QString namedLocation(const QString& name) const;
    // Replaces the current location (after the redirect).
    Q_INVOKABLE void go(const QString& location);
    Q_INVOKABLE void goNamed(const QString& name, const QVariantMap& params = {});
    // Puts the named route's page on top of the current branch's stack when
    // it belongs to that branch; otherwise the same as goNamed.
    Q_INVOKABLE void pushNamed(const QString& name, const QVariantMap& params = {});
    Q_INVOKABLE bool canPop() const;
    // Goes back one page; on a page that refuses it (the settings root),
    // goes to "home" instead.
    Q_INVOKABLE void pop();
    // Whether the page shown has a way back: a page above its branch's root,
    // or the root of any branch but home (back leads home from there).
    bool hasWayBack() const;
    // The way back of the page shown (title bar's back button, Escape,
    // Alt+Left, Backspace, the mouse's back button): pops the page, or goes
    // home from a branch root; nothing without a way back. A page that
    // guards its leaving is asked first.
    Q_INVOKABLE void back();
    // Lets the page whose entry has `key` have its say before the user
    // leaves it by the way back: while it is the page shown, back() runs
    // `keep` first, and when that answers true the page stays (it asks the
    // user and leaves by pop() itself). The program's own navigation (pop,
    // go) never asks. Holds until the subscription ends.
    Subscription guardLeaving(const QString& key, std::function<bool()> keep);

    // A link from the operating system: it waits as the one pending link
    // (replacing an older one) and the redirect runs again.
    void receiveAppLink(const QString& link);
    // Runs the redirect again for the current location.
    void refresh();
    // Puts a new configuration in force: every branch starts afresh and the
    // current location is resolved again.
    void setConfig(RoutingConfig config);

  signals:
    void configChanged();
    void branchReset(int branch);
    void pagePushed(int branch, const QVariantMap& page);
    void pagePopped(int branch);
    // The add-profile sheet is about to be opened with `link`.
    void addProfileSheetRequested(const QString& link);

  protected:
    int build() override;

  private:
    void navigate(QString location);
    void resolve(const QString& location);
    void showStack(int branch, std::vector<PageEntry> stack);
    PageEntry makeEntry(const RouteDef& route, const QMap<QString, QString>& params);
    void afterFrame(std::function<void()> callback);
    // The key of the page shown, or "" while none is.
    QString shownKey() const;
    void openAddProfileSheet(const QString& link);
    void changed();

    RoutingConfig config_ = RoutingConfig::loadingConfig();
    int configRevision_ = 0;
    QString location_ = QStringLiteral("/");
    QString topLevel_ = QStringLiteral("loading");
    std::vector<std::vector<PageEntry>> stacks_;
    std::vector<PageEntry> rootStack_;
    int currentBranch_ = 0;
    QString pendingAppLink_;
    int nextKey_ = 0;
    int revision_ = 0;
    std::vector<Subscription> afterFrame_;
    struct LeaveGuard {
        QString key;
        std::function<bool()> keep;
    };
    std::map<int, LeaveGuard> leaveGuards_;
    int nextGuard_ = 0;
};

}  // namespace velqor
