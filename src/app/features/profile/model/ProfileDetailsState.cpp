/*
 * Builds changed copies of the page's state and prints it. Each with function replaces one field
 * in a copy and leaves the original as it was, so calls can be chained. withProfile and
 * withConfigContent do not touch isDetailsChanged; marking an edit takes withDetailsChanged as
 * well.
 */
#include "features/profile/model/ProfileDetailsState.h"

namespace velqor {

ProfileDetailsState ProfileDetailsState::withLoadingState(AsyncValue<std::monostate> value) const {
    ProfileDetailsState copy = *this;
    copy.loadingState = std::move(value);
    return copy;
}

ProfileDetailsState ProfileDetailsState::withProfile(ProfileEntity value) const {
    ProfileDetailsState copy = *this;
    copy.profile = std::move(value);
    return copy;
}

ProfileDetailsState ProfileDetailsState::withConfigContent(QString value) const {
    ProfileDetailsState copy = *this;
    copy.configContent = std::move(value);
    return copy;
}

ProfileDetailsState ProfileDetailsState::withDetailsChanged(bool value) const {
    ProfileDetailsState copy = *this;
    copy.isDetailsChanged = value;
    return copy;
}

QString ProfileDetailsState::toString() const {
    // The single arg() call fills the places in one pass, so a "%3" inside the profile's text is
    // not replaced in turn.
    return QStringLiteral(
               "ProfileDetailsState(loadingState: %1, profile: %2, configContent: <%3 "
               "characters>, isDetailsChanged: %4)")
        .arg(loadingState.isLoading() ? QStringLiteral("loading") : QStringLiteral("done"),
             profile.toString(), QString::number(configContent.size()),
             isDetailsChanged ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace velqor
