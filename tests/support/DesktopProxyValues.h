#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velqor::testing {

// GNOME's proxy setting as `gsettings` reads it in this process's
// environment (the test main picks the keyfile back end under the private
// config folder), summed up in one line: "manual http 127.0.0.1:12401 https
// 127.0.0.1:12401 socks 127.0.0.1:12401"; the defaults read "none http :8080
// https :0 socks :0".
struct DesktopProxyValues {
    static QString get(const QString& schema, const QString& key) {
        QProcess gsettings;
        gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
        if (!gsettings.waitForFinished(10000)) {
            return QStringLiteral("<no answer>");
        }
        QString value = QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
        if (value.startsWith(u'\'') && value.endsWith(u'\'') && value.size() >= 2) {
            value = value.mid(1, value.size() - 2);
        }
        return value;
    }

    static void set(const QString& schema, const QString& key, const QString& value) {
        QProcess::execute(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value});
    }

    static QString summary() {
        const QString root = QStringLiteral("org.gnome.system.proxy");
        QStringList parts{get(root, QStringLiteral("mode"))};
        for (const char* kind : {"http", "https", "socks"}) {
            const QString schema = root + u'.' + QString::fromLatin1(kind);
            parts << QString::fromLatin1(kind)
                  << get(schema, QStringLiteral("host")) + u':' +
                         get(schema, QStringLiteral("port"));
        }
        return parts.join(u' ');
    }

    static QString pointingAt(int port) {
        const QString at = QStringLiteral("127.0.0.1:%1").arg(port);
        return QStringLiteral("manual http %1 https %1 socks %1").arg(at);
    }

    static void reset() {
        QProcess::execute(QStringLiteral("gsettings"), {QStringLiteral("reset-recursively"),
                                                        QStringLiteral("org.gnome.system.proxy")});
    }
};

}  // namespace velqor::testing
