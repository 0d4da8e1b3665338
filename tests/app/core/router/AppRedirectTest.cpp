#include <gtest/gtest.h>

#include "core/router/AppRedirect.h"

namespace velqor {
namespace {

struct RedirectCase {
    SignInStatus status;
    const char* location;
    const char* pending;
    // expected: redirect location ("" = stay), sheet link ("" = none), pending after
    const char* to;
    const char* sheet;
    const char* pendingAfter;
};

std::ostream& operator<<(std::ostream& os, const RedirectCase& c) {
    return os << enumName(c.status).toStdString() << " at " << c.location << " pending '"
              << c.pending << "'";
}

class AppRedirectTable : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(AppRedirectTable, Decides) {
    const auto& c = GetParam();
    QString pending = QString::fromUtf8(c.pending);
    const auto decision = AppRedirect::redirect(c.status, QString::fromUtf8(c.location), pending);
    EXPECT_EQ(decision.location.value_or(""), QString(c.to));
    EXPECT_EQ(decision.sheetLink.value_or(""), QString(c.sheet));
    EXPECT_EQ(pending, QString(c.pendingAfter));
}

using enum SignInStatus;
INSTANTIATE_TEST_SUITE_P(
    Cases, AppRedirectTable,
    ::testing::Values(
        // signed out: everything but /login goes to /login
        RedirectCase{signedOut, "/home", "", "/login", "", ""},
        RedirectCase{signedOut, "/", "", "/login", "", ""},
        RedirectCase{signedOut, "/login", "", "", "", ""},
        // a link taken while signed out is dropped
        RedirectCase{signedOut, "/home", "sing-box://import?url=a", "/login", "", ""},
        RedirectCase{signedOut, "/login", "clash://x", "", "", ""},
        // signed in
        RedirectCase{signedIn, "/login", "", "/home", "", ""},
        RedirectCase{signedIn, "/settings", "", "", "", ""},
        RedirectCase{signedIn, "/", "", "", "", ""},
        RedirectCase{signedIn, "/settings", "sing-box://import?url=https%3A%2F%2Fa.example",
                     "/home", "sing-box://import?url=https%3A%2F%2Fa.example", ""},
        RedirectCase{signedIn, "/login", "v2ray://x", "/home", "v2ray://x", ""},
        RedirectCase{signedIn, "clashmeta://install-config?url=https://b.example&name=B", "",
                     "/home", "clashmeta://install-config?url=https://b.example&name=B", ""},
        // a scheme link as location wins over a pending link, which stays
        RedirectCase{signedIn, "v2rayng://a", "v2rayn://b", "/home", "v2rayng://a", "v2rayn://b"},
        RedirectCase{signedIn, "/home?url=https%3A%2F%2Fsub.example%2Fa%3Fb%3D1", "", "/home",
                     "https://sub.example/a?b=1", ""},
        // the pending link wins over the query parameter
        RedirectCase{signedIn, "/home?url=https://q.example", "https://p.example", "/home",
                     "https://p.example", ""},
        // loading: stay, but a pending link is still taken (and dropped)
        RedirectCase{loading, "/home", "sing-box://x", "", "", ""},
        RedirectCase{loading, "/", "", "", "", ""},
        RedirectCase{signedIn, "ftp://x", "", "", "", ""}));

TEST(AppRedirect, ProfileLinkSchemes) {
    EXPECT_EQ(AppRedirect::profileLinkSchemes(),
              (QStringList{"v2ray", "v2rayn", "v2rayng", "clash", "clashmeta", "sing-box"}));
}

}  // namespace
}  // namespace velqor
