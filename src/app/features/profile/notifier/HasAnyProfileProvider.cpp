/*
 * Turns the row count into a bool and drops repeats, so going from 1 row to 2 passes nothing on.
 */
#include "features/profile/notifier/HasAnyProfileProvider.h"

#include "features/profile/data/ProfileDataSourceProvider.h"
#include "features/profile/notifier/DistinctStream.h"

namespace velqor {

StreamPtr<bool> hasAnyProfile(Ref ref) {
    return DistinctStream<qint64, bool>::of(
        ref.watch(profileDataSourceProvider)->watchProfilesCount(),
        [](const qint64& count) -> tl::expected<bool, AnyError> { return count != 0; });
}

}  // namespace velqor
