#pragma once

#include <memory>

#include "core/async/DeferredResult.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/error/AnyErrorException.h"
#include "core/model/Failures.h"
#include "core/state/FutureProvider.h"
#include "features/profile/data/ProfileDataSourceProvider.h"
#include "features/profile/data/ProfileParserProvider.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "features/profile/data/ProfileRepositoryImpl.h"
#include "features/settings/data/ConfigOptionRepositoryProvider.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor {

// The profile repository, once its init() has succeeded (a failed init is
// the holder's error); kept for the whole run. Built again, with a new init,
// when the storage, the paths, the core service, the options repository or
// the parser changes.
inline const FutureProvider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider{
    "profileRepositoryProvider", [](Ref ref) -> QCoro::Task<std::shared_ptr<ProfileRepository>> {
        co_await ref.watchFuture(appDirectoriesProvider);
        if (!ref.mounted()) {
            co_return std::shared_ptr<ProfileRepository>();
        }
        auto dataSource = ref.watch(profileDataSourceProvider);
        auto paths = ref.watch(profilePathResolverProvider);
        auto service = ref.watch(tavrinCoreServiceProvider);
        auto parser = ref.watch(profileParserProvider);
        auto options = co_await ref.watchFuture(configOptionRepositoryProvider);
        if (!ref.mounted()) {
            // Rebuilt meanwhile: the newer build answers.
            co_return std::shared_ptr<ProfileRepository>();
        }
        auto repository = std::make_shared<ProfileRepositoryImpl>(
            std::move(dataSource), std::move(paths), ProfileRepositoryImpl::Core::of(service),
            std::move(options), ProfileRepositoryImpl::Parser::of(std::move(parser)));
        const auto ready = co_await repository->init()();
        if (!ready) {
            Failures::throwFailure(ready.error());
        }
        co_return repository;
    }};

}  // namespace velqor
