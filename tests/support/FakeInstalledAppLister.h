#pragma once

#include <QString>
#include <QStringList>

#include "platform/packages/InstalledAppLister.h"

namespace velqor::testing {

// Answers `names`, or fails with `failure` when that is set.
class FakeInstalledAppLister : public platform::InstalledAppLister {
  public:
    tl::expected<QStringList, QString> installedPackageNames() override {
        ++calls;
        if (!failure.isEmpty()) {
            return tl::make_unexpected(failure);
        }
        return names;
    }

    QStringList names;
    QString failure;
    int calls = 0;
};

}  // namespace velqor::testing
