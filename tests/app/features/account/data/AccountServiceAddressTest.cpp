/*
 * Checks which addresses are accepted for the account service and how one is picked: isAcceptable
 * judges a single address, and choose takes an acceptable override or else falls back to the build
 * setting.
 */
#include <gtest/gtest.h>

#include "features/account/data/AccountServiceAddress.h"

namespace velqor {
namespace {

TEST(AccountServiceAddress, AcceptsHttpsOriginsAndLoopbackHttpOnly) {
    struct Case {
        const char* address;
        bool accepted;
    };
    for (const auto& c :
         {Case{"https://accounts.example.com", true},
          Case{"https://accounts.example.com:8443/", true},
          Case{"HTTPS://Accounts.Example.com", true}, Case{"http://127.0.0.1:17079", true},
          Case{"http://localhost:8080", true}, Case{"http://[::1]:9000", true},
          Case{"http://accounts.example.com", false}, Case{"http://192.168.1.2:17079", false},
          Case{"ftp://accounts.example.com", false},
          Case{"https://accounts.example.com/api", false},
          Case{"https://accounts.example.com?x=1", false},
          Case{"https://user:pw@accounts.example.com", false}, Case{"https://", false},
          Case{"", false}, Case{"127.0.0.1:17079", false}}) {
        // Strict parsing keeps QUrl from mending a malformed address before it is judged.
        EXPECT_EQ(AccountServiceAddress::isAcceptable(
                      QUrl(QString::fromLatin1(c.address), QUrl::StrictMode)),
                  c.accepted)
            << c.address;
    }
}

TEST(AccountServiceAddress, AnAcceptableOverrideWinsOverTheBuildSetting) {
    const QString built = QStringLiteral("https://accounts.example.com");
    EXPECT_EQ(AccountServiceAddress::choose({}, built), QUrl(built));
    EXPECT_EQ(AccountServiceAddress::choose(QStringLiteral("http://127.0.0.1:4000"), built),
              QUrl(QStringLiteral("http://127.0.0.1:4000")));
    // Plain http to a remote host is not an error here: the override is dropped and the build
    // setting is used.
    EXPECT_EQ(AccountServiceAddress::choose(QStringLiteral("http://evil.example"), built),
              QUrl(built));
    EXPECT_TRUE(AccountServiceAddress::isAcceptable(QUrl(QStringLiteral("http://127.0.0.1:17079"))))
        << "the default build setting";
}

}  // namespace
}  // namespace velqor
