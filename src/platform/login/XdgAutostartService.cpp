/*
 * Keeps the launch-at-login setting entirely in one desktop entry file, with no copy in memory.
 * Each query reads the file again, so a change made by a desktop's own settings tool is seen.
 * Enabling writes a whole new entry, and disabling deletes it. Failures go to standard error, and
 * a caller that needs the outcome can ask `isEnabled` afterwards.
 */
#include "platform/login/XdgAutostartService.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>

#include "platform/login/DesktopEntry.h"

namespace velqor::platform {

namespace {
constexpr auto kEntryName = "velqor.desktop";

void logFailure(const QString& what) {
    std::fprintf(stderr, "launch at login: %s\n", qPrintable(what));
}
}  // namespace

XdgAutostartService::XdgAutostartService(QString executablePath, QString autostartDir)
    : executablePath_(std::move(executablePath)),
      autostartDir_(autostartDir.isEmpty() ? defaultAutostartDir() : std::move(autostartDir)) {}

QString XdgAutostartService::defaultAutostartDir() {
    const auto configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset or empty, the base is ".config" in the home folder.
    const auto base =
        configHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configHome;
    return base + QStringLiteral("/autostart");
}

QString XdgAutostartService::entryPath() const {
    return QDir(autostartDir_).filePath(QString::fromLatin1(kEntryName));
}

bool XdgAutostartService::isEnabled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const auto line = in.readLine().trimmed();
        // Either line switches an existing entry off, so the file's presence alone is not enough.
        if (line.compare(QStringLiteral("Hidden=true"), Qt::CaseSensitive) == 0 ||
            line == QStringLiteral("X-GNOME-Autostart-enabled=false")) {
            return false;
        }
    }
    return true;
}

void XdgAutostartService::setEnabled(bool enabled) {
    if (!enabled) {
        QFile file(entryPath());
        // A missing file is already the wanted state and is not logged.
        if (file.exists() && !file.remove()) {
            logFailure(
                QStringLiteral("could not remove %1: %2").arg(entryPath(), file.errorString()));
        }
        return;
    }
    if (!QDir().mkpath(autostartDir_)) {
        logFailure(QStringLiteral("could not create %1").arg(autostartDir_));
        return;
    }
    // The text goes to a temporary file that replaces the entry only on `commit`, so a failure
    // before that leaves the old entry as it was.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        logFailure(QStringLiteral("could not write %1: %2").arg(entryPath(), file.errorString()));
        return;
    }
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Velqor\n");
    // The path is passed as a single argument, so a folder name with a space is quoted and not
    // split.
    text +=
        QStringLiteral("Exec=") + DesktopEntry::execValue({executablePath_}) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    // The old content is not merged, so an entry that was hidden or switched off counts as enabled
    // again.
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    // QSaveFile remembers a failed write and makes `commit` fail, so this one check covers the
    // write above too.
    if (!file.commit()) {
        logFailure(QStringLiteral("could not write %1: %2").arg(entryPath(), file.errorString()));
    }
}

}  // namespace velqor::platform
