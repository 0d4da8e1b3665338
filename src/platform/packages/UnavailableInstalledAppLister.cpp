/*
 * Answers every request with the same fixed error text, without asking the system anything.
 */
#include "platform/packages/UnavailableInstalledAppLister.h"

namespace velqor::platform {

tl::expected<QStringList, QString> UnavailableInstalledAppLister::installedPackageNames() {
    return tl::make_unexpected(QString::fromLatin1(kMessage));
}

}  // namespace velqor::platform
