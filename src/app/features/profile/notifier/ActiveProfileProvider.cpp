#include "features/profile/notifier/ActiveProfileProvider.h"

#include "core/async/ReplaySubject.h"
#include "core/db/DbProvider.h"
#include "core/db/DbWatch.h"
#include "features/profile/data/ProfileEntryMapper.h"

namespace velqor {

StreamPtr<std::optional<ProfileEntity>> watchActiveProfile(Ref ref) {
    auto db = ref.watch(dbProvider);
    auto out = ReplaySubject<std::optional<ProfileEntity>>::create();
    auto watch = db->watch(
        {ProfileEntriesTable::name()},
        [](DbConnection& c) -> tl::expected<std::optional<ProfileEntity>, DbError> {
            auto rows =
                c.select(QStringLiteral("SELECT * FROM profile_entries WHERE active = 1 LIMIT 1"));
            if (!rows) {
                return tl::make_unexpected(rows.error());
            }
            if (rows->empty()) {
                return std::optional<ProfileEntity>();
            }
            auto entry = ProfileEntriesTable::map(rows->front());
            if (!entry) {
                return tl::make_unexpected(entry.error());
            }
            return std::optional<ProfileEntity>(ProfileEntryMapper::toEntity(*entry));
        });
    auto* raw = watch.get();
    Stream<std::optional<ProfileEntity>>* target = out.get();
    QObject::connect(raw, &DbWatchBase::updated, out.get(), [raw, target] {
        if (raw->value()) {
            target->add(*raw->value());
        }
    });
    QObject::connect(raw, &DbWatchBase::failed, out.get(), [target](const DbError& error) {
        target->addError(AnyError::of(ErrorKind::other, error.toString()));
    });
    // The watch lives and stops with the stream.
    watch.release()->setParent(out.get());
    return out;
}

}  // namespace velqor
