#pragma once

#include <QString>

namespace velqor {

class Translations;

// What the home screen's delay indicator shows for the active outbound's
// latency: a placeholder while untested, "Timeout" above 65000 ms, else the
// number of ms; each with its accessibility label.
struct ActiveProxyDelayText {
    enum class Kind { testing, timeout, result };

    Kind kind = Kind::testing;
    // "Timeout", "<n> ms", or empty while testing.
    QString text;
    QString accessibilityLabel;

    static ActiveProxyDelayText of(qint64 delay, const Translations& translations);
};

}  // namespace velqor
