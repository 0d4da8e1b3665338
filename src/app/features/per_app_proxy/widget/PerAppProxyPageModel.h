#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/async/Subscription.h"
#include "core/model/Region.h"
#include "core/widget/PageModel.h"
#include "features/per_app_proxy/model/AppPackageInfo.h"
#include "features/per_app_proxy/model/PerAppProxyMode.h"
#include "features/per_app_proxy/notifier/PerAppProxy.h"

namespace velqor {

class ProviderContainer;
class Translations;

// The state and actions of the per-app proxy page while it is shown: the
// current mode and its list member, the search, the application list with
// its ordering, the busy flag and the floating button. The page's QML binds
// to it; a new page starts with a fresh one.
class PerAppProxyPageModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    // 0 off, 1 include, 2 exclude.
    Q_PROPERTY(int mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY modeChanged)
    Q_PROPERTY(QString modeMessage READ modeMessage NOTIFY modeChanged)
    Q_PROPERTY(QStringList modeMessages READ modeMessages NOTIFY modeChanged)
    Q_PROPERTY(bool listLoading READ listLoading NOTIFY listChanged)
    // One map per application: packageName, name, icon (a data URL or empty).
    Q_PROPERTY(QVariantList apps READ apps NOTIFY listChanged)
    // Changes with every new value of the list member (tick states).
    Q_PROPERTY(int pkgsRevision READ pkgsRevision NOTIFY pkgsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool hideSystemApps READ hideSystemApps WRITE setHideSystemApps NOTIFY
                   hideSystemAppsChanged)
    Q_PROPERTY(bool searching READ searching WRITE setSearching NOTIFY searchingChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool showScrollToTop READ showScrollToTop NOTIFY floatingButtonChanged)
    // 0 none, 1 scroll to top, 2 automatic selection.
    Q_PROPERTY(int floatingButton READ floatingButton NOTIFY floatingButtonChanged)
    Q_PROPERTY(bool autoSelectionOn READ autoSelectionOn NOTIFY floatingButtonChanged)

  public:
    explicit PerAppProxyPageModel(QObject* parent = nullptr);
    ~PerAppProxyPageModel() override;

    // Starts following the holders of `container` (QML: the container
    // exposed to the engine, once the item is complete).

    // The applications the page can list: none on this platform.
    static QList<AppPackageInfo> getApps();

    int mode() const { return static_cast<int>(mode_); }
    QString modeTitle() const;
    QString modeMessage() const;
    QStringList modeMessages() const;
    bool listLoading() const { return !list_.has_value(); }
    QVariantList apps() const;
    int pkgsRevision() const { return pkgsRevision_; }
    bool busy() const { return busy_; }
    bool hideSystemApps() const { return hideSystemApps_; }
    void setHideSystemApps(bool on);
    bool searching() const { return searching_; }
    void setSearching(bool on);
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    bool showScrollToTop() const { return showScrollToTop_; }
    int floatingButton() const;
    bool autoSelectionOn() const { return autoSelectionRegion_.has_value(); }
    const std::optional<QList<AppPackageInfo>>& list() const { return list_; }

    // 0 unticked, 1 ticked, 2 undecided.
    Q_INVOKABLE int tickState(const QString& packageName) const;
    // Whether the user unticked an automatically added application.
    Q_INVOKABLE bool forceDeselected(const QString& packageName) const;

    // Chooses a mode (0 off, 1 include, 2 exclude).
    Q_INVOKABLE void selectMode(int mode);
    Q_INVOKABLE void toggle(const QString& packageName);
    Q_INVOKABLE void importClipboard();
    Q_INVOKABLE void importFile();
    Q_INVOKABLE void exportClipboard();
    Q_INVOKABLE void exportFile();
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void openAutoSelection();
    // The list moved to `offset` logical pixels from its top.
    Q_INVOKABLE void scrolled(double offset);
    // Leaves the search: empties the query and turns searching off.
    Q_INVOKABLE void closeSearch();

    // The mode selection, awaitable (selectMode runs it detached).
    QCoro::Task<void> selectModeAsync(PerAppProxyMode mode);

  signals:
    void modeChanged();
    void listChanged();
    void pkgsChanged();
    void busyChanged();
    void hideSystemAppsChanged();
    void searchingChanged();
    void queryChanged();
    void floatingButtonChanged();
    // The page is to go back (the mode was set to off).
    void leaveRequested();

  protected:
    void onAttach(ProviderContainer& container) override;

  private:
    void followMember();
    void recompute();
    void setShowScrollToTop(bool on);
    PerAppProxy* member() const;

    std::shared_ptr<const Translations> translations_;
    PerAppProxyMode mode_ = PerAppProxyMode::off;
    std::optional<QList<AppPackageInfo>> lookup_;
    std::optional<QList<AppPackageInfo>> lookupWithoutSystem_;
    std::optional<QList<AppPackageInfo>> list_;
    AppProxyPkgs pkgs_;
    bool memberIsData_ = false;
    int pkgsRevision_ = 0;
    bool busy_ = false;
    bool hideSystemApps_ = false;
    bool searching_ = false;
    QString query_;
    bool resortToggle_ = false;
    bool showScrollToTop_ = false;
    Region region_ = Region::other;
    std::optional<Region> autoSelectionRegion_;
    Subscription memberSubscription_;
};

}  // namespace velqor
