#include "features/profile/notifier/ActiveProfileProvider.h"

#include "core/async/ReplaySubject.h"
#include "features/profile/data/ProfileDataSourceProvider.h"
#include "features/profile/data/ProfileEntryMapper.h"

namespace velqor {

namespace activeprofile {

// Keeps the row stream listened to for as long as the profile stream lives.
class SourceLink : public QObject {
  public:
    SourceLink(StreamPtr<std::optional<ProfileEntry>> source, QObject* parent)
        : QObject(parent), source_(std::move(source)) {}

    void listen(Subscription subscription) { subscription_ = std::move(subscription); }
    Stream<std::optional<ProfileEntry>>& source() { return *source_; }

  private:
    StreamPtr<std::optional<ProfileEntry>> source_;
    Subscription subscription_;
};

}  // namespace activeprofile

StreamPtr<std::optional<ProfileEntity>> watchActiveProfile(Ref ref) {
    auto rows = ref.watch(profileDataSourceProvider)->watchActiveProfile();
    auto out = ReplaySubject<std::optional<ProfileEntity>>::create();
    Stream<std::optional<ProfileEntity>>* target = out.get();
    auto* link = new activeprofile::SourceLink(std::move(rows), out.get());
    link->listen(link->source().listen(
        [target](const std::optional<ProfileEntry>& row) {
            if (!row) {
                target->add(std::nullopt);
                return;
            }
            auto profile = ProfileEntryMapper::toEntity(*row);
            if (!profile) {
                target->addError(profile.error());
                return;
            }
            target->add(std::optional<ProfileEntity>(std::move(*profile)));
        },
        [target](const AnyError& error) { target->addError(error); }));
    return out;
}

}  // namespace velqor
