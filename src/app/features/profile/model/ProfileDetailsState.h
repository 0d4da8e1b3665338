#pragma once

#include <QString>
#include <variant>

#include "core/state/AsyncValue.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// What the profile details page edits: the stored profile with the user
// override as edited, and the reduced document as edited.
struct ProfileDetailsState {
    // Loading while a save runs, otherwise data.
    AsyncValue<std::monostate> loadingState = AsyncValue<std::monostate>::data({});
    ProfileEntity profile;
    // The document shown in the editor. It holds server credentials.
    QString configContent;
    // False after loading, true after any edit.
    bool isDetailsChanged = false;

    bool isSaving() const { return loadingState.isLoading(); }

    ProfileDetailsState withLoadingState(AsyncValue<std::monostate> value) const;
    ProfileDetailsState withProfile(ProfileEntity value) const;
    ProfileDetailsState withConfigContent(QString value) const;
    ProfileDetailsState withDetailsChanged(bool value) const;

    // "ProfileDetailsState(loadingState: ..., profile: ..., configContent: <n
    // characters>, isDetailsChanged: ...)": the document itself is left out.
    QString toString() const;

    friend bool operator==(const ProfileDetailsState&, const ProfileDetailsState&) = default;
};

}  // namespace velqor
