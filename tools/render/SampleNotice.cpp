/*
 * Supplies a fixed maintenance notice: build() fills in the texts, severity and link from
 * constants and awaits nothing, so the notifier has its value from the first build instead of
 * after a fetch.
 */
#include "SampleNotice.h"

namespace velqor {

std::optional<AppNotice> SampleNotice::build() {
    AppNotice notice;
    notice.id = QStringLiteral("maintenance-sample");
    notice.message = QStringLiteral(
        "Scheduled maintenance tonight from 02:00 to 03:00 UTC: connections may drop for a few "
        "minutes.");
    notice.messageFa = QStringLiteral(
        "تعمیرات برنامه‌ریزی‌شده امشب "
        "از ساعت ۰۲:۰۰ تا ۰۳:۰۰ UTC: "
        "ممکن است اتصال چند دقیقه قطع شود.");
    notice.severity = QStringLiteral("warning");
    notice.url = QStringLiteral("https://status.example.com/maintenance");
    return notice;
}

}  // namespace velqor
