/*
 * Checks the two ways into HelperCommand, parse for argument lists and fromRequestLine for control
 * requests, and that a command survives the trip from one to the other. Results are compared by
 * field or through describe(), which for activate spells out port, stack and strict route.
 */
#include <gtest/gtest.h>

#include "HelperCommand.h"

using velqor::helper::HelperCommand;

TEST(HelperCommand, ReadsTheCommandLinesTheAppRuns) {
    QString error;
    const auto run = HelperCommand::parse(
        {"-D", "/var/lib/velqor", "tunnel", "run", "--watch-pid", "4242"}, &error);
    ASSERT_TRUE(run) << error.toStdString();
    EXPECT_EQ(run->kind, HelperCommand::Kind::run);
    EXPECT_EQ(run->dataDirectory, "/var/lib/velqor");
    EXPECT_EQ(run->watchPid, 4242);

    const auto activate = HelperCommand::parse(
        {"tunnel", "activate", "--port", "12334", "--stack", "gvisor", "--strict-route=true"},
        &error);
    ASSERT_TRUE(activate) << error.toStdString();
    EXPECT_EQ(activate->kind, HelperCommand::Kind::activate);
    EXPECT_EQ(activate->port, 12334);
    EXPECT_EQ(activate->stack, "gvisor");
    EXPECT_TRUE(activate->strictRoute);
    EXPECT_EQ(activate->describe(),
              "tunnel activate --port 12334 --stack gvisor --strict-route=true");
}

// A field lost or altered between requestLine() and fromRequestLine() changes the description.
// 65535 is the highest port there is, and both strict-route values are sent, since a flag stuck at
// one value would pass if only that one were tried.
TEST(HelperCommand, ControlRequestsTravelAsOneLineAndBack) {
    for (const QStringList& arguments : {
             QStringList{"tunnel", "activate", "--port", "2080", "--stack", "mixed",
                         "--strict-route=false"},
             QStringList{"tunnel", "activate", "--port", "65535", "--stack", "system",
                         "--strict-route=true"},
             QStringList{"tunnel", "deactivate"},
             QStringList{"tunnel", "exit"},
         }) {
        const auto command = HelperCommand::parse(arguments, nullptr);
        ASSERT_TRUE(command) << arguments.join(' ').toStdString();
        const auto back = HelperCommand::fromRequestLine(command->requestLine());
        ASSERT_TRUE(back) << command->requestLine().toStdString();
        EXPECT_EQ(back->describe(), command->describe());
    }
}

// Ports 0 and 70000 are out of range; the other lines have an unknown stack or boolean, missing or
// surplus words, or a double space. A bare run is refused too: it starts the helper and is not a
// control request.
TEST(HelperCommand, RefusesRequestLinesItDoesNotKnow) {
    for (const char* line :
         {"", "activate", "activate 0 mixed true", "activate 70000 mixed true",
          "activate 2080 tap true", "activate 2080 mixed yes", "activate 2080 mixed true fail",
          "deactivate now", "exit 1", "run", "activate 2080 mixed  true"}) {
        EXPECT_FALSE(HelperCommand::fromRequestLine(QString::fromLatin1(line))) << line;
    }
}
