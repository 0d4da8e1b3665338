#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/widget/PageModel.h"
#include "features/account/model/AppNotice.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// The home page while it is shown: the usage card of the active profile,
// the routing mode toggle ("vpn-mode"), the notice banner and the version
// label. QML: features/home/widget/HomePage.qml.
class HomePageModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    // The usage card: only while a profile is active.
    Q_PROPERTY(bool hasUsageCard READ hasUsageCard NOTIFY profileChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY profileChanged)
    Q_PROPERTY(QString daysLeft READ daysLeft NOTIFY profileChanged)
    Q_PROPERTY(QString trafficText READ trafficText NOTIFY profileChanged)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY profileChanged)
    Q_PROPERTY(double usedRatio READ usedRatio NOTIFY profileChanged)
    // 0 normal, 1 smart.
    Q_PROPERTY(int vpnMode READ vpnMode NOTIFY vpnModeChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QColor noticeColor READ noticeColor NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeIcon READ noticeIcon NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeUrl READ noticeUrl NOTIFY noticeChanged)
    // Whether the router has the profiles page now (a wide window with at
    // least one stored profile).
    Q_PROPERTY(bool canOpenProfiles READ canOpenProfiles NOTIFY canOpenProfilesChanged)

  public:
    // The time for the days left; default: now.
    using Clock = std::function<QDateTime()>;

    explicit HomePageModel(QObject* parent = nullptr);
    ~HomePageModel() override;

    using PageModel::attach;
    void attach(ProviderContainer& container, Clock now);

    QString version() const { return version_; }
    bool hasUsageCard() const { return profile_.has_value(); }
    QString profileName() const;
    QString daysLeft() const;
    QString trafficText() const;
    bool showProgress() const;
    double usedRatio() const;
    int vpnMode() const { return vpnMode_; }
    bool hasNotice() const { return notice_.has_value(); }
    QString noticeText() const;
    QColor noticeColor() const;
    QString noticeIcon() const;
    QString noticeUrl() const;
    bool canOpenProfiles() const { return canOpenProfiles_; }

    // Writes "vpn-mode" (0 normal, 1 smart) and nothing else.
    Q_INVOKABLE void selectVpnMode(int mode);
    Q_INVOKABLE void dismissNotice();
    // Opens the notice's address in the system browser.
    Q_INVOKABLE void openNoticeUrl();
    // Puts the proxies page over the home page.
    Q_INVOKABLE void openProxies();
    // Switches to the profiles page; nothing while the router has none.
    Q_INVOKABLE void openProfiles();

  signals:
    void versionChanged();
    void profileChanged();
    void vpnModeChanged();
    void noticeChanged();
    void canOpenProfilesChanged();

  protected:
    void onAttach(ProviderContainer& container) override;

  private:
    Clock now_;
    QString version_;
    std::optional<ProfileEntity> profile_;
    int vpnMode_ = 0;
    std::optional<AppNotice> notice_;
    QString languageCode_ = QStringLiteral("en");
    bool canOpenProfiles_ = false;
};

}  // namespace velqor
