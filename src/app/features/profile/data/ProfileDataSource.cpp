/*
 * Turns the row stream of watchAll into a stream of mapped profiles, passing its errors and its
 * close along; the returned stream owns the listening, so releasing it ends the work.
 */
#include "features/profile/data/ProfileDataSource.h"

#include <QObject>
#include <memory>
#include <utility>

#include "core/async/Subscription.h"
#include "features/profile/data/ProfileEntryMapper.h"

namespace velqor {

StreamPtr<std::vector<ProfileEntity>> ProfileDataSource::watchAllProfiles(ProfilesSort sort,
                                                                          SortMode mode) {
    using Profiles = std::vector<ProfileEntity>;
    auto out = Stream<Profiles>::create();
    // The callbacks hold the result weakly because it owns their subscription; a strong pointer
    // would form a cycle that keeps both alive.
    std::weak_ptr<Stream<Profiles>> weak = out;
    auto source = watchAll(sort, mode);
    auto listening = source->listen(
        [weak](const std::vector<ProfileEntry>& rows) {
            auto live = weak.lock();
            if (!live) {
                return;
            }
            Profiles profiles;
            profiles.reserve(rows.size());
            for (const auto& row : rows) {
                auto profile = ProfileEntryMapper::toEntity(row);
                if (!profile) {
                    live->addError(profile.error());
                    // One bad row drops its entire list, but the stream stays open and the next
                    // list is mapped afresh.
                    return;
                }
                profiles.push_back(std::move(*profile));
            }
            live->add(profiles);
        },
        [weak](const AnyError& error) {
            if (auto live = weak.lock()) {
                live->addError(error);
            }
        },
        [weak] {
            if (auto live = weak.lock()) {
                live->close();
            }
        });
    // Released with the profile stream.
    auto keep = std::make_shared<std::pair<StreamPtr<std::vector<ProfileEntry>>, Subscription>>(
        std::move(source), std::move(listening));
    // The connection merely stores the pair, which goes when the stream is destroyed: subscription
    // first, then source, the reverse of member order.
    QObject::connect(out.get(), &QObject::destroyed, [keep] {});
    return out;
}

}  // namespace velqor
