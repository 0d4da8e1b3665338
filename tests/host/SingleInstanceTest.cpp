/*
 * Tests how a start finds a link in its arguments and how SingleInstance::claim decides between
 * running and handing over. Claims meet through the socket path: the first one gets a links
 * object, while later ones on that path get handedOff and no links. All the roles are played in
 * this one process, so the event loop has to run before the first claim's handlers have seen
 * everything.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "host/SingleInstance.h"
#include "support/EventLoop.h"

namespace velqor::host {
namespace {

TEST(SingleInstance, FindsTheLinkAmongTheArguments) {
    // No link gives an empty text. In the last case the option before the link and the plain word
    // after it are both passed over.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"velqor"}, ""},
        {{"velqor", "clash://x"}, "clash://x"},
        {{"velqor", "--verbose", "sing-box://y", "z"}, "sing-box://y"},
    };
    for (const auto& [arguments, link] : cases) {
        EXPECT_EQ(SingleInstance::linkArgument(arguments), link)
            << arguments.join(' ').toStdString();
    }
}

TEST(SingleInstance, ALaterStartHandsItsLinkToTheFirstAndEnds) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("velqor.sock"));
    auto first = SingleInstance::claim({"velqor", "clash://first"}, path);
    ASSERT_FALSE(first.handedOff);
    ASSERT_TRUE(first.links);
    EXPECT_TRUE(first.problem.isEmpty()) << first.problem.toStdString();
    QStringList links;
    int raised = 0;
    // The first start's own link went into claim() before a handler existed, yet it is expected
    // below, so it must be held until one can take it.
    first.links->setLinkHandler([&](const QString& link) { links << link; });
    first.links->setRaiseHandler([&] { ++raised; });

    const auto second = SingleInstance::claim({"velqor", "clash://second"}, path);
    EXPECT_TRUE(second.handedOff);
    EXPECT_FALSE(second.links);
    // Without a link the hand-off still happens; it adds to raised but not to links.
    const auto third = SingleInstance::claim({"velqor"}, path);
    EXPECT_TRUE(third.handedOff);

    // Both later starts bring the window forward, the one with a link too.
    EXPECT_TRUE(testing::processEventsUntil([&] { return links.size() == 2 && raised == 2; }));
    EXPECT_EQ(links, (QStringList{"clash://first", "clash://second"}));
}

TEST(SingleInstance, RunsWithoutHandOffWhenNoPrivateFolderExists) {
    // With no socket path the start carries on alone: it still gets a links object, and problem
    // must hold a text.
    const auto outcome = SingleInstance::claim({"velqor", "clash://x"}, std::nullopt);
    EXPECT_FALSE(outcome.handedOff);
    ASSERT_TRUE(outcome.links);
    EXPECT_FALSE(outcome.problem.isEmpty());
}

}  // namespace
}  // namespace velqor::host
