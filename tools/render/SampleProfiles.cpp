/*
 * Writes a set of sample profiles into the application's database. sampleRows() describes them
 * relative to one moment, and storeSampleProfiles() inserts them in a single transaction once the
 * application's directories are known. Subscriptions are plain rows from sampleRow() with the
 * link, traffic and expiry added, so the pasted profile simply leaves those columns unset.
 */
#include "SampleProfiles.h"

#include <QDateTime>
#include <stdexcept>
#include <vector>

#include "core/db/DbProvider.h"
#include "core/db/tables/ProfileEntriesCompanion.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/profile/model/SubscriptionInfo.h"

namespace velqor {

namespace {

constexpr qint64 kGiB = 1073741824;

// `n` becomes the last digit of the id, so it must differ between rows and stay within 0 to 9: 5
// completes a 12-digit last group, while 10 would make it 13.
ProfileEntriesCompanion sampleRow(int n, ProfileType type, bool active, const QString& name) {
    return ProfileEntriesCompanion::insert(
        QStringLiteral("5a0c3e1d-0000-4000-8000-00000000000%1").arg(n), type, active, name,
        QDateTime::currentDateTimeUtc());
}

ProfileEntriesCompanion sampleSubscription(int n, bool active, const QString& name, qint64 upload,
                                           qint64 download, qint64 total, QDateTime expire) {
    auto row = sampleRow(n, ProfileType::remote, active, name);
    row.url = std::optional<QString>(QStringLiteral("https://sub.example.com/s/%1").arg(n));
    row.upload = std::optional<qint64>(upload);
    row.download = std::optional<qint64>(download);
    row.total = std::optional<qint64>(total);
    row.expire = std::optional<QDateTime>(std::move(expire));
    return row;
}

// Row 1 has used 12 + 9 = 21 of 100 GiB, row 2 has used 30 + 20 = 50 of 50, and row 3 ran out two
// days before `now` with 1.5 of 10 GiB used. The extra hour on row 1 keeps 23 full days ahead even
// when the page is drawn a little later.
std::vector<ProfileEntriesCompanion> sampleRows(const QDateTime& now) {
    return {
        sampleSubscription(1, true, QStringLiteral("Velqor Premium"), 12 * kGiB, 9 * kGiB,
                           100 * kGiB, now.addDays(23).addSecs(3600)),
        sampleSubscription(2, false, QStringLiteral("Monthly 50 GB"), 30 * kGiB, 20 * kGiB,
                           50 * kGiB, now.addDays(40)),
        sampleSubscription(3, false, QStringLiteral("Old trial"), kGiB / 2, kGiB, 10 * kGiB,
                           now.addDays(-2)),
        sampleSubscription(4, false,
                           QStringLiteral("Family plan without a traffic limit, shared by the "
                                          "whole household on every device it has"),
                           300 * kGiB, 45 * kGiB, SubscriptionInfo::unlimitedTotal,
                           SubscriptionInfo::noExpiry()),
        sampleRow(5, ProfileType::local, false, QStringLiteral("Pasted server")),
    };
}

}  // namespace

QCoro::Task<void> storeSampleProfiles(ProviderContainer& container) {
    co_await container.future(appDirectoriesProvider);
    auto db = container.read(dbProvider);
    // The job is started first and awaited after, as the data-access objects
    // do: GCC 12 destroys a lambda argument twice when the call that takes it
    // sits inside the co_await expression and the lambda holds a const copy
    // (the rows' strings were freed while still in use).
    auto task = db->transaction([rows = sampleRows(QDateTime::currentDateTimeUtc())](
                                    DbConnection& c) -> tl::expected<void, DbError> {
        for (const auto& row : rows) {
            // The first insert that fails ends the job with its error, and the rows after it are
            // not tried.
            if (auto inserted = c.insert(row); !inserted) {
                return tl::make_unexpected(inserted.error());
            }
        }
        return {};
    });
    const auto stored = co_await task;
    // A stored error becomes an exception, because the task has no result to carry it.
    // RenderSession::run() catches it and logs the text.
    if (!stored) {
        throw std::runtime_error(stored.error().toString().toStdString());
    }
}

}  // namespace velqor
