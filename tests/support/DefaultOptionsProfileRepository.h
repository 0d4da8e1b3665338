#pragma once

#include <memory>
#include <utility>

#include "features/profile/data/ProfileRepositoryImpl.h"
#include "features/settings/data/ConfigOptionRepository.h"

namespace velqor::testing {

// The real profile repository over `storage` in `paths`, with the given core
// and parser and the core options at their defaults. Not initialised yet.
inline std::shared_ptr<ProfileRepositoryImpl> defaultOptionsProfileRepository(
    std::shared_ptr<ProfileDataSource> storage, ProfilePathResolver paths,
    ProfileRepositoryImpl::Core core, ProfileRepositoryImpl::Parser parser) {
    return std::make_shared<ProfileRepositoryImpl>(
        std::move(storage), std::move(paths), std::move(core),
        std::make_shared<const ConfigOptionRepository>([] { return SingboxConfigOption(); }),
        std::move(parser));
}

}  // namespace velqor::testing
