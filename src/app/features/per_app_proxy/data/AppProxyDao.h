/*
 * Implements the per-application lists' storage by sending SQL to a shared Db. The object holds no
 * other state, so two of them over the same Db work on the same rows.
 */
#pragma once

#include <memory>

#include "core/db/Db.h"
#include "features/per_app_proxy/data/AppProxyDataSource.h"

namespace velqor {

// AppProxyDataSource over the application database.
class AppProxyDao : public AppProxyDataSource {
  public:
    // db must not be null: the operations call through it without a check.
    explicit AppProxyDao(std::shared_ptr<Db> db) : db_(std::move(db)) {}

    StreamPtr<std::vector<AppProxyEntry>> watchFilterForDisplay(
        AppProxyMode mode, QSet<QString> packageNames) override;
    QCoro::Task<tl::expected<void, DbError>> updatePkg(AppProxyMode mode, QString pkgName) override;
    QCoro::Task<tl::expected<QStringList, DbError>> getPkgsByFlag(PkgFlag flag,
                                                                  AppProxyMode mode) override;
    QCoro::Task<tl::expected<void, DbError>> importPkgs(PerAppProxyBackup backup) override;
    QCoro::Task<tl::expected<void, DbError>> clearAll(AppProxyMode mode) override;
    QCoro::Task<tl::expected<void, DbError>> clearAutoSelected(AppProxyMode mode) override;
    QCoro::Task<tl::expected<void, DbError>> revertForceDeselection(AppProxyMode mode) override;
    QCoro::Task<tl::expected<void, DbError>> applyAutoSelection(QSet<QString> packageNames,
                                                                AppProxyMode mode) override;

  private:
    // Shared, because a running operation takes its own copy and may outlast this object.
    std::shared_ptr<Db> db_;
};

}  // namespace velqor
