#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/logger/AppLogger.h"
#include "core/state/AsyncNotifier.h"
#include "features/profile/model/ProfileDetailsState.h"
#include "features/profile/model/UserOverride.h"

namespace velqor {

// Loads, edits and saves one stored profile for its details page: the
// profile with its user override as edited, and its configuration reduced
// to the outbounds and endpoints (ProfileContentReducer) as edited. One
// holder per profile id, disposed with the page that watches it, so unsaved
// edits go with the page. A running save shows in the state's
// `loadingState`, not in the holder's value.
class ProfileDetailsNotifier : public AsyncNotifier<ProfileDetailsState>,
                               private AppLogger<ProfileDetailsNotifier> {
    Q_OBJECT

  public:
    explicit ProfileDetailsNotifier(QString id);

    const QString& id() const { return id_; }

    // The state when the holder has one (also during a save).
    const ProfileDetailsState* details() const;
    bool isSaving() const;
    // The profile's user override as edited, or the default one (version 1,
    // automatic updates on, nothing else set) when it has none.
    UserOverride currentUserOverride() const;

    // Only while the holder has a value and no save runs: the edits are
    // marked as changes. (A save puts back the fields it started with, so
    // an edit accepted meanwhile would be shown but never saved.)
    void setContent(QString content);
    void setUserOverride(UserOverride userOverride);

    // Hands the profile and the document to the repository, which has the
    // core rewrite the stored configuration. False at once without a value
    // or while a save runs. Shows "Profile updated successfully", or the
    // failure alert and waits until it is closed; then puts back the fields
    // the save started with. Never raises.
    QCoro::Task<bool> save();

    // The document that the loaded content reads as, handed over once (to
    // the page's editor, which then need not read the text again) while the
    // content is still `content`; none otherwise.
    std::optional<nlohmann::ordered_json> takeLoadedDocument(const QString& content);

  protected:
    QCoro::Task<ProfileDetailsState> build() override;

  private:
    QString id_;
    std::optional<nlohmann::ordered_json> loadedDocument_;
    QString loadedText_;
};

}  // namespace velqor
