#pragma once

#include <QString>
#include <QStringList>

#include "core/router/RedirectDecision.h"
#include "core/router/SignInStatus.h"

namespace velqor {

// The redirect the router runs before every navigation and on every refresh
// signal. It keeps a signed-out user on "/login", sends a signed-in user
// away from it, and catches a profile link: a location whose scheme is a
// profile-link scheme (the whole location text), else the pending app link
// (which it empties), else the location's "url" query parameter. A link is
// taken before the sign-in state is looked at, so a pass that does not open
// the sheet drops it.
class AppRedirect {
  public:
    // "v2ray", "v2rayn", "v2rayng", "clash", "clashmeta", "sing-box".
    static const QStringList& profileLinkSchemes();

    static RedirectDecision redirect(SignInStatus status, const QString& location,
                                     QString& pendingAppLink);
};

}  // namespace velqor
