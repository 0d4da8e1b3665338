/*
 * Passes each storage call straight to another data source and returns that source's own stream or
 * task, adding no state or coroutine of its own. Calls the inner source makes on itself don't come
 * back through this object, so an override in a derived class sees only calls made on the wrapper.
 */
#pragma once

#include <memory>

#include "features/profile/data/ProfileDataSource.h"

namespace velqor::testing {

// Profile storage that hands every call to `inner`; a test derives from it
// and overrides only the calls it watches or makes fail.
class ForwardingProfileDataSource : public ProfileDataSource {
  public:
    // `inner` must not be null, since no method checks it. Shared ownership keeps it alive at
    // least as long as this object.
    explicit ForwardingProfileDataSource(std::shared_ptr<ProfileDataSource> inner)
        : inner_(std::move(inner)) {}

    StreamPtr<std::vector<ProfileEntry>> watchAll(ProfilesSort sort, SortMode mode) override {
        return inner_->watchAll(sort, mode);
    }
    StreamPtr<std::optional<ProfileEntry>> watchActiveProfile() override {
        return inner_->watchActiveProfile();
    }
    StreamPtr<qint64> watchProfilesCount() override { return inner_->watchProfilesCount(); }
    QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getById(QString id) override {
        // The by-value argument is moved on, here and in the methods below, as this wrapper has no
        // use for it after the call.
        return inner_->getById(std::move(id));
    }
    QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getByName(
        QString name) override {
        return inner_->getByName(std::move(name));
    }
    QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getByUrl(QString url) override {
        return inner_->getByUrl(std::move(url));
    }
    QCoro::Task<tl::expected<void, DbError>> insert(ProfileEntriesCompanion entry) override {
        return inner_->insert(std::move(entry));
    }
    QCoro::Task<tl::expected<void, DbError>> edit(QString id,
                                                  ProfileEntriesCompanion entry) override {
        return inner_->edit(std::move(id), std::move(entry));
    }
    QCoro::Task<tl::expected<void, DbError>> deleteById(QString id, bool wasActive) override {
        return inner_->deleteById(std::move(id), wasActive);
    }

  protected:
    // Protected so that an override can still reach the real storage after watching a call.
    std::shared_ptr<ProfileDataSource> inner_;
};

}  // namespace velqor::testing
