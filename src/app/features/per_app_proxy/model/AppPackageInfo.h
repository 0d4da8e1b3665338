#pragma once

#include <QByteArray>
#include <QString>

namespace velqor {

// One installed application as the per-app page lists it.
struct AppPackageInfo {
    QString packageName;
    QString name;
    QByteArray icon;  // image bytes; empty for none

    friend bool operator==(const AppPackageInfo&, const AppPackageInfo&) = default;
};

}  // namespace velqor
