/*
 * Sorts a delay into three cases by range, tested from low to high: 0 is still testing, 65000
 * reads "65000 ms" and 65001 is a timeout.
 */
#include "features/proxy/model/ActiveProxyDelayText.h"

#include "core/localization/Translations.h"

namespace velqor {

ActiveProxyDelayText ActiveProxyDelayText::of(qint64 delay, const Translations& translations) {
    const auto& texts = translations.pages().proxies().delay();
    if (delay <= 0) {
        return {Kind::testing, QString(), texts.testing()};
    }
    if (delay > 65000) {
        return {Kind::timeout, translations.common().timeout(), texts.timeout()};
    }
    // The narrowing to int loses nothing, as only 1 to 65000 gets here.
    return {Kind::result, QString::number(delay) + QStringLiteral(" ms"),
            texts.result(static_cast<int>(delay))};
}

}  // namespace velqor
