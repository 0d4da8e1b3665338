#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <tl/expected.hpp>
#include <vector>

#include "core/async/Stream.h"
#include "core/db/DbError.h"
#include "core/db/tables/AppProxyEntry.h"
#include "core/model/AppProxyMode.h"
#include "features/per_app_proxy/model/PerAppProxyBackup.h"
#include "features/per_app_proxy/model/PkgFlag.h"

namespace velqor {

// Storage of the per-application lists (table app_proxy_entries). Every
// operation that changes more than one thing runs in one transaction: all its
// steps are committed together or none is. Errors come back as values; a
// failed transaction has changed nothing.
class AppProxyDataSource {
  public:
    virtual ~AppProxyDataSource() = default;

    // The rows of `mode` whose package is one of `packageNames`, again after
    // every committed write to the table. No names: one empty list, no query.
    virtual StreamPtr<std::vector<AppProxyEntry>> watchFilterForDisplay(
        AppProxyMode mode, QSet<QString> packageNames) = 0;

    // Toggles one application: a new row is ticked (1); a row without the
    // automatic mark goes; an automatically added row cycles 4 -> 5 -> 6 -> 4.
    virtual QCoro::Task<tl::expected<void, DbError>> updatePkg(AppProxyMode mode,
                                                               QString pkgName) = 0;

    // The package names of the rows of `mode` that carry `flag`, in row order.
    virtual QCoro::Task<tl::expected<QStringList, DbError>> getPkgsByFlag(PkgFlag flag,
                                                                          AppProxyMode mode) = 0;

    // Replaces the user marks of both lists by the backup's, keeping every
    // automatic mark.
    virtual QCoro::Task<tl::expected<void, DbError>> importPkgs(PerAppProxyBackup backup) = 0;

    // Deletes every row of `mode`.
    virtual QCoro::Task<tl::expected<void, DbError>> clearAll(AppProxyMode mode) = 0;

    // Drops the automatic mark from every row of `mode`, deleting the rows
    // that had nothing else.
    virtual QCoro::Task<tl::expected<void, DbError>> clearAutoSelected(AppProxyMode mode) = 0;

    // Drops the forced-deselection mark from every row of `mode`, deleting
    // the rows left without any mark.
    virtual QCoro::Task<tl::expected<void, DbError>> revertForceDeselection(AppProxyMode mode) = 0;

    // Makes `packageNames` the automatic selection of `mode`: the old
    // automatic marks go (rows that had only that mark are deleted), then each
    // name gets the automatic mark beside its user marks.
    virtual QCoro::Task<tl::expected<void, DbError>> applyAutoSelection(QSet<QString> packageNames,
                                                                        AppProxyMode mode) = 0;
};

}  // namespace velqor
