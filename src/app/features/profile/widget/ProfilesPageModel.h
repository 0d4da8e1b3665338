#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/Subscription.h"
#include "core/widget/AdaptiveMenuModel.h"
#include "core/widget/PageModel.h"
#include "features/profile/model/ProfileListModel.h"

namespace velqor {

class ProviderContainer;
class Translations;

// The profiles page while it is shown: the body that follows the profile
// list (a spinner while it loads, its short error text, or the list as an
// in-place model), the app bar's and the add button's actions, and the menu
// of a tile. An empty list value (also one kept during a reload or beside an
// error) leaves for "home". QML: features/profile/widget/ProfilesPage.qml.
class ProfilesPageModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY bodyChanged)
    // The short error text of a failed list; empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY bodyChanged)
    Q_PROPERTY(QAbstractItemModel* profiles READ profileItems CONSTANT)
    // The entries of the tile menu being opened (see prepareMenu).
    Q_PROPERTY(velqor::AdaptiveMenuModel* menu READ menu CONSTANT)

  public:
    explicit ProfilesPageModel(QObject* parent = nullptr);
    ~ProfilesPageModel() override;

    using PageModel::container;

    bool loading() const { return loading_; }
    QString errorText() const { return errorText_; }
    ProfileListModel* profiles() { return &profiles_; }
    QAbstractItemModel* profileItems() { return &profiles_; }
    AdaptiveMenuModel* menu() { return &menu_; }

    // Every subscription refreshed now, whatever its interval.
    Q_INVOKABLE void updateSubscriptions();
    Q_INVOKABLE void sort();
    Q_INVOKABLE void addProfile();
    // The title bar's back: home (the page is the profiles branch's root).
    Q_INVOKABLE void back();
    // Fills `menu` with the entries of the tile of `id`.
    Q_INVOKABLE void prepareMenu(const QString& id);

    // The menu's actions on the profile of `id` (nothing for an unknown id).
    void updateProfile(const QString& id);
    void copyShareLink(const QString& id);
    void showShareQr(const QString& id);
    void copyConfig(const QString& id);
    void edit(const QString& id);
    void deleteProfile(const QString& id);

  signals:
    void bodyChanged();

  protected:
    void onAttach(ProviderContainer& container) override;
    void showEmpty() override;

  private:
    void setBody(bool loading, const QString& error);
    static QCoro::Task<void> confirmAndDelete(QPointer<ProfilesPageModel> self,
                                              ProfileEntity profile);
    std::optional<ProfileEntity> profileOf(const QString& id) const;
    QString shareLinkOf(const QString& id) const;
    void followUpdate(const QString& id);

    std::shared_ptr<const Translations> translations_;
    ProfileListModel profiles_;
    AdaptiveMenuModel menu_;
    bool loading_ = true;
    QString errorText_;
    QHash<QString, std::shared_ptr<Subscription>> updates_;
};

}  // namespace velqor
