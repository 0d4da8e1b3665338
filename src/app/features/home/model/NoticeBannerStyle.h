#pragma once

#include <QColor>
#include <QString>

namespace velqor {

// The notice banner's band colour and icon by the notice's severity; any
// severity other than "warning" and "error" looks like "info".
struct NoticeBannerStyle {
    QColor color;
    // "megaphone", "warning" or "error".
    QString icon;

    static NoticeBannerStyle of(const QString& severity) {
        if (severity == QStringLiteral("warning")) {
            return {QColor::fromRgba(0xFFB45309), QStringLiteral("warning")};
        }
        if (severity == QStringLiteral("error")) {
            return {QColor::fromRgba(0xFFB91C1C), QStringLiteral("error")};
        }
        return {QColor::fromRgba(0xFF1E3A5F), QStringLiteral("megaphone")};
    }
};

}  // namespace velqor
