/*
 * Decides whether an address can be opened and hands it to the desktop. The check goes from cheap
 * to costly: form, file existence, a few fixed schemes, and only then the injected lookup, which
 * by default runs an external program. Launching does not repeat the check, so a caller that wants
 * the answer asks first.
 */
#include "platform/launcher/DesktopUrlLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace velqor::platform {

DesktopUrlLauncher::DesktopUrlLauncher(SchemeHandlerLookup lookup) : lookup_(std::move(lookup)) {}

bool DesktopUrlLauncher::canLaunch(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    if (url.isLocalFile()) {
        return QFileInfo::exists(url.toLocalFile());
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        return true;
    }
    // An empty lookup function counts as no handler; calling it would throw.
    return lookup_ && !lookup_(scheme).isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QString DesktopUrlLauncher::xdgSchemeHandler(const QString& scheme) {
    // The scheme goes to the program as one argument, never through a shell;
    // still, only a well-formed scheme is asked about.
    static const QRegularExpression schemePattern(QStringLiteral("^[a-z][a-z0-9+.-]*\\z"));
    // `\z` matches only at the very end, where `$` would also accept a trailing line break.
    if (!schemePattern.match(scheme).hasMatch()) {
        return {};
    }
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/") + scheme});
    // The wait blocks the caller for up to two seconds and also fails when the program could not
    // be started.
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(100);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace velqor::platform
