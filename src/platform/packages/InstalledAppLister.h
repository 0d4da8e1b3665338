#pragma once

#include <QString>
#include <QStringList>
#include <tl/expected.hpp>

namespace velqor::platform {

// The applications installed on the system, by package name.
class InstalledAppLister {
  public:
    virtual ~InstalledAppLister() = default;
    // The package names of the installed applications, or why they cannot be listed.
    virtual tl::expected<QStringList, QString> installedPackageNames() = 0;
};

}  // namespace velqor::platform
