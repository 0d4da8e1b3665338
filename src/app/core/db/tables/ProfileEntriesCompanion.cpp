/*
 * Holds the column values for one write to a profile row and turns them into storable form. insert
 * fills the required slots, the caller may set more, and toInsertable then encodes the present
 * ones and leaves out the rest. An absent slot therefore differs from a present slot with an empty
 * optional: the first is not passed on at all, the second is.
 */
#include "core/db/tables/ProfileEntriesCompanion.h"

#include "core/db/converters/DateTimeTextConverter.h"
#include "core/db/converters/DurationTypeConverter.h"
#include "core/db/tables/ProfileRowText.h"
#include "core/db/tables/RowText.h"

namespace velqor {

ProfileEntriesCompanion ProfileEntriesCompanion::insert(QString id, ProfileType type, bool active,
                                                        QString name, QDateTime lastUpdate) {
    ProfileEntriesCompanion c;
    c.id = std::move(id);
    c.type = type;
    c.active = active;
    c.name = std::move(name);
    c.lastUpdate = std::move(lastUpdate);
    return c;
}

// An absent newName makes the slot absent in the copy; it does not keep the old name.
ProfileEntriesCompanion ProfileEntriesCompanion::copyWith(DbValue<QString> newName) const {
    ProfileEntriesCompanion copy = *this;
    copy.name = std::move(newName);
    return copy;
}

namespace {

// Keeps an empty optional empty, so a present expire slot without a date is passed on as no value
// and the converter is not called.
std::optional<QString> dateText(const std::optional<QDateTime>& value) {
    if (!value) {
        return std::nullopt;
    }
    return DateTimeTextConverter::toSql(*value);
}

}  // namespace

DbInsertable ProfileEntriesCompanion::toInsertable() const {
    DbInsertable out;
    auto put = [&out](const char* column, const auto& slot, auto encode) {
        if (slot.present()) {
            out.set(QString::fromLatin1(column), SqlValue(encode(slot.value())));
        }
    };
    auto same = [](const auto& v) { return v; };
    put("id", id, same);
    // Stored by name, the form that ProfileEntriesTable::map looks up again when it reads the row.
    put("type", type, [](ProfileType t) { return profileTypeName(t); });
    put("active", active, same);
    put("name", name, same);
    put("url", url, same);
    put("last_update", lastUpdate,
        [](const QDateTime& d) { return DateTimeTextConverter::toSql(d); });
    put("update_interval", updateInterval,
        [](const auto& d) { return DurationTypeConverter::toSql(d); });
    put("upload", upload, same);
    put("download", download, same);
    put("total", total, same);
    put("expire", expire, dateText);
    put("web_page_url", webPageUrl, same);
    put("support_url", supportUrl, same);
    put("populated_headers", populatedHeaders, same);
    put("profile_override", profileOverride, same);
    put("user_override", userOverride, same);
    put("rowid", rowid, same);
    return out;
}

QString ProfileEntriesCompanion::toString() const {
    auto fields = rowtext::profileFields(*this);
    // rowid is not a field of ProfileEntry, so the shared field list leaves it out and it is added
    // last here.
    fields.emplace_back("rowid", rowtext::of(rowid));
    return rowtext::record("ProfileEntriesCompanion", fields);
}

}  // namespace velqor
