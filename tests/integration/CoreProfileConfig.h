#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "core/state/Holders.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor::testing {

// Stores the configuration of profile `id`, two share links checked by the
// core, as adding a pasted profile would. Answers the failure's text, empty
// when the core took it.
inline QString storeTwoLinkConfig(ProviderContainer& holders, const QString& id) {
    auto service = holders.read(tavrinCoreServiceProvider);
    const auto paths = holders.read(profilePathResolverProvider);
    QDir().mkpath(paths.directory());
    const QString work = paths.directory() + QStringLiteral("/%1.tmp.json").arg(id);
    QFile file(work);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write ") + work;
    }
    file.write("trojan://pw@a.example:443#A\nvless://id@b.example:8443#B\n");
    file.close();
    const auto checked = runTask(service->validateConfigByPath(paths.file(id), work));
    return checked.has_value() ? QString() : checked.error();
}

}  // namespace velqor::testing
