#pragma once

#include "features/profile/data/ProfileRepository.h"

namespace velqor {

// Two stored profiles for renders of the profile details page: the
// subscription "sample-remote" with traffic figures and an interval, and the
// pasted "sample-local"; both with a generated configuration of a few
// servers. Changes are refused.
class SampleProfileRepository : public ProfileRepository {
  public:
    static constexpr const char* kRemoteId = "sample-remote";
    static constexpr const char* kLocalId = "sample-local";

    DeferredResult<void, ProfileFailure> init() override;
    StreamPtr<Result<std::vector<ProfileEntity>, ProfileFailure>> watchAll(
        ProfilesSort sort, SortMode sortMode) override;
    DeferredResult<std::optional<ProfileEntity>, ProfileFailure> getById(QString id) override;
    DeferredResult<QString, ProfileFailure> getRawConfig(QString id) override;
    DeferredResult<QString, ProfileFailure> generateConfig(QString id) override;
    DeferredResult<void, ProfileFailure> addLocal(QString content) override;
    DeferredResult<void, ProfileFailure> upsertRemote(
        QString url, std::optional<UserOverride> userOverride,
        std::optional<CancellationToken> cancelToken) override;
    DeferredResult<void, ProfileFailure> offlineUpdate(ProfileEntity profile,
                                                       QString content) override;
    DeferredResult<void, ProfileFailure> setAsActive(QString id) override;
    DeferredResult<void, ProfileFailure> deleteById(QString id, bool wasActive) override;

  private:
    static std::vector<ProfileEntity> profiles();
};

}  // namespace velqor
