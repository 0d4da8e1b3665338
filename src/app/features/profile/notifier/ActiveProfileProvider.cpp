/*
 * Connects the data source's query for the active row to a stream of profiles. Each row is mapped
 * to an entity, and `DistinctStream` then drops results equal to the last one passed on, so a
 * database write that leaves the profile unchanged does not notify listeners.
 */
#include "features/profile/notifier/ActiveProfileProvider.h"

#include "core/logger/Logger.h"
#include "features/profile/data/ProfileDataSourceProvider.h"
#include "features/profile/data/ProfileEntryMapper.h"
#include "features/profile/notifier/DistinctStream.h"

namespace velqor {

StreamPtr<std::optional<ProfileEntity>> watchActiveProfile(Ref ref) {
    Logger::named(QStringLiteral("ActiveProfile")).debug(QStringLiteral("watching active profile"));
    return DistinctStream<std::optional<ProfileEntry>, std::optional<ProfileEntity>>::of(
        ref.watch(profileDataSourceProvider)->watchActiveProfile(),
        [](const std::optional<ProfileEntry>& row)
            -> tl::expected<std::optional<ProfileEntity>, AnyError> {
            if (!row) {
                // No active row is a valid value, not an error, and takes part in the comparison
                // like any other.
                return std::optional<ProfileEntity>();
            }
            auto profile = ProfileEntryMapper::toEntity(*row);
            if (!profile) {
                // Becomes a stream error without ending the stream; a later row that maps is
                // delivered again if it differs from the last good value.
                return tl::make_unexpected(profile.error());
            }
            return std::optional<ProfileEntity>(std::move(*profile));
        });
}

}  // namespace velqor
