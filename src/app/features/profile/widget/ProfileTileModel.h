#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "features/profile/widget/ProfilesPageModel.h"
#include "utils/MutationTracker.h"

namespace velqor {

// One tile of the profiles page while it is on screen: its selection. A tap
// while a selection started here runs does nothing; otherwise the profile is
// made active and the page is left at once (back, else to "home"). After a
// successful selection the tile goes back once more when it is still there
// and there is a page to go back to; a failed one shows its short error
// text in a 5 s toast.
class ProfileTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velqor::ProfilesPageModel* page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileId NOTIFY profileIdChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY selectingChanged)

  public:
    explicit ProfileTileModel(QObject* parent = nullptr);

    ProfilesPageModel* page() const { return page_; }
    void setPage(ProfilesPageModel* page);
    QString profileId() const { return profileId_; }
    void setProfileId(const QString& id);
    bool selecting() const { return selection_.isInProgress(); }

    Q_INVOKABLE void select();

  signals:
    void pageChanged();
    void profileIdChanged();
    void selectingChanged();

  private:
    void selected();
    void failed(const AnyError& error);

    QPointer<ProfilesPageModel> page_;
    QString profileId_;
    MutationTracker selection_;
};

}  // namespace velqor
