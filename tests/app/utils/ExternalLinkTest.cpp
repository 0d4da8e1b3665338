#include <gtest/gtest.h>

#include "support/FakeUrlLauncher.h"
#include "utils/ExternalLink.h"

namespace velqor {
namespace {

// Only an absolute address reaches the platform; everything else, and a
// refusal by the platform, is thrown to the caller.
TEST(ExternalLink, OpensOnlyAbsoluteAddressesAndThrowsOtherwise) {
    struct Case {
        const char* link;
        bool launcherAnswer;
        bool opened;
    };
    for (const auto& c : {
             Case{"https://velqor.example/contact-us", true, true},
             Case{"  https://velqor.example/  ", true, true},
             Case{"mailto:help@velqor.example", true, true},
             Case{"https://velqor.example/terms", false, false},  // the platform refuses
             Case{"", true, false},                               // a site left empty
             Case{"   ", true, false},
             Case{"/contact-us", true, false},  // relative: never a local path
             Case{"contact-us", true, false},
             Case{"https:///terms", true, false},  // a web address without a host
             Case{"http://", true, false},
         }) {
        SCOPED_TRACE(c.link);
        testing::FakeUrlLauncher launcher;
        launcher.launchAnswer = c.launcherAnswer;
        bool threw = false;
        try {
            launchExternalLink(&launcher, QString::fromUtf8(c.link));
        } catch (const ExternalLinkException&) {
            threw = true;
        }
        EXPECT_EQ(threw, !c.opened);
        // Only the platform's answer is beyond what the views can know.
        EXPECT_EQ(isOpenableLink(QString::fromUtf8(c.link)), c.opened || !c.launcherAnswer);
        if (c.launcherAnswer) {
            EXPECT_EQ(launcher.launched.size(), c.opened ? 1 : 0);
        }
    }
}

TEST(ExternalLink, NoLauncherThrows) {
    EXPECT_THROW(launchExternalLink(nullptr, QStringLiteral("https://velqor.example/")),
                 ExternalLinkException);
}

}  // namespace
}  // namespace velqor
