/*
 * Switches autostart on and off in a temporary folder and reads back the desktop entry that
 * results. The entry file is the state: isEnabled() follows its presence and its Hidden key. A
 * table pins the quoting of the Exec value, and the last test follows a difficult path through to
 * the written file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/login/DesktopEntry.h"
#include "platform/login/XdgAutostartService.h"

using namespace velqor::platform;

namespace {
QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readAll());
}
}  // namespace

TEST(XdgAutostartService, EnableWritesEntryAndDisableRemovesIt) {
    QTemporaryDir dir;
    // The autostart folder does not exist yet, so enabling has to create it as well as the file.
    XdgAutostartService service("/opt/velqor/velqor", dir.path() + "/autostart");
    EXPECT_FALSE(service.isEnabled());

    service.setEnabled(true);
    EXPECT_TRUE(service.isEnabled());
    const auto text = readAll(service.entryPath());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=/opt/velqor/velqor\n"));

    service.setEnabled(true);  // already on: no error, still on
    EXPECT_TRUE(service.isEnabled());

    service.setEnabled(false);
    EXPECT_FALSE(service.isEnabled());
    EXPECT_FALSE(QFile::exists(service.entryPath()));
    service.setEnabled(false);  // already off
    EXPECT_FALSE(service.isEnabled());
}

TEST(XdgAutostartService, HiddenEntryReadsAsDisabled) {
    QTemporaryDir dir;
    XdgAutostartService service("/usr/bin/velqor", dir.path());
    QFile f(service.entryPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The other keys are in order, so Hidden=true alone must make the entry read as disabled.
    f.write("[Desktop Entry]\nType=Application\nExec=velqor\nHidden=true\n");
    f.close();
    EXPECT_FALSE(service.isEnabled());
}

// Two layers of escaping are expected. Quoting puts a backslash before a quote, backslash, dollar
// or backtick, and the file's string rules then double that backslash. One backslash in the path
// thus becomes four, and $ gets two in front. A percent sign is doubled without needing quotes,
// and an empty argument becomes a pair of quotes.
TEST(DesktopEntry, QuotesExecArguments) {
    struct Case {
        QString argument;
        QString exec;
    } cases[] = {
        {"/usr/bin/velqor", "/usr/bin/velqor"},
        {"/home/a b/velqor", "\"/home/a b/velqor\""},
        {"/home/it's/velqor", "\"/home/it's/velqor\""},
        {"/tmp/say \"hi\"/velqor", "\"/tmp/say \\\\\"hi\\\\\"/velqor\""},
        {"/tmp/back\\slash", "\"/tmp/back\\\\\\\\slash\""},
        {"/tmp/$HOME`x`", "\"/tmp/\\\\$HOME\\\\`x\\\\`\""},
        {"/tmp/100%", "/tmp/100%%"},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopEntry::execValue({c.argument}), c.exec) << c.argument.toStdString();
    }
}

TEST(XdgAutostartService, PathWithSpacesAndQuotesSurvivesTheFile) {
    QTemporaryDir dir;
    XdgAutostartService service("/home/user/My \"Apps\"/velqor", dir.path());
    service.setEnabled(true);
    EXPECT_TRUE(
        readAll(service.entryPath()).contains("Exec=\"/home/user/My \\\\\"Apps\\\\\"/velqor\"\n"));
}
