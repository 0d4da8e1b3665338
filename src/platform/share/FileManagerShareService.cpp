/*
 * Shows files in the desktop's file manager over D-Bus, or else opens the first file's folder. All
 * paths are checked before anything is shown, so one missing file refuses the whole request.
 * Success means that the desktop took the request, not that the user sent anything on.
 */
#include "platform/share/FileManagerShareService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace velqor::platform {

namespace {

ShareResult result(ShareStatus status, const char* raw) {
    return {status, QString::fromLatin1(raw)};
}

}  // namespace

ShareResult FileManagerShareService::shareFiles(const QStringList& paths) {
    if (paths.isEmpty()) {
        return result(ShareStatus::unavailable, "unavailable: nothing to share");
    }
    QStringList uris;
    for (const auto& path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            return result(ShareStatus::unavailable, "unavailable: file not found");
        }
        // The file manager is another process with its own working directory, so relative paths
        // are made absolute first. Encoding turns "a b.txt" into "a%20b.txt".
        uris << QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    }

    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                                   QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("ShowItems"));
        call << uris << QString();
        // Blocks the calling thread for up to three seconds. An error reply, which a timeout also
        // yields, leads on to the folder fallback.
        const auto reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            return result(ShareStatus::success, "success");
        }
    }
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath());
    if (QDesktopServices::openUrl(folder)) {
        return result(ShareStatus::success, "success: folder opened");
    }
    return result(ShareStatus::unavailable, "unavailable: no file manager");
}

}  // namespace velqor::platform
