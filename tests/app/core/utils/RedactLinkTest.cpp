#include <gtest/gtest.h>

#include "core/utils/RedactLink.h"

namespace velqor {
namespace {

TEST(RedactLink, KeepsOnlySchemeHostAndPort) {
    struct Case {
        const char* link;
        const char* shown;
    };
    for (const auto& c : {
             Case{"http://alice:s3cret@host/sub/T0KEN?k=v", "http://host/…"},
             Case{"https://sub.example.com:8443/api/v1/client/subscribe?token=abc",
                  "https://sub.example.com:8443/…"},
             Case{"https://example.com", "https://example.com"},
             Case{"https://example.com/", "https://example.com"},
             Case{"https://example.com?token=abc", "https://example.com/…"},
             Case{"https://example.com#T0KEN", "https://example.com/…"},
             Case{"https://user@example.com", "https://example.com"},
             Case{"http://[2001:db8::1]:9000/s", "http://[2001:db8::1]:9000/…"},
             Case{"sing-box://import-remote-profile?url=https%3A%2F%2Fh%2Fs",
                  "sing-box://import-remote-profile/…"},
             Case{"mailto:someone@example.com", "mailto:…"},
             Case{"not a link with a T0KEN", "…"},
             Case{"/relative/T0KEN", "…"},
             Case{"http://bad host/T0KEN", "…"},
             Case{"", ""},
         }) {
        EXPECT_EQ(redactLink(QString::fromUtf8(c.link)).toStdString(), c.shown) << c.link;
    }
}

}  // namespace
}  // namespace velqor
