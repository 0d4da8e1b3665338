#pragma once

#include <QColor>
#include <QString>

#include "core/state/AsyncValue.h"
#include "features/connection/model/ConnectionStatus.h"
#include "singbox/model/WarpDetourMode.h"

namespace velqor {

class Translations;

// What the connection button shows and does, decided from the connection
// state, the active outbound's latency, the WARP settings and the button's
// own pending mark. A pure function of its inputs.
struct ConnectionButtonLook {
    // What a tap runs.
    enum class Action { none, connect, disconnect };

    struct Inputs {
        // The connection state; loading and error keep the last status.
        AsyncValue<ConnectionStatus> state = AsyncValue<ConnectionStatus>::loading();
        // The active outbound's latency in ms; 0 when it has none.
        int delay = 0;
        bool enableWarp = false;
        WarpDetourMode warpDetourMode = WarpDetourMode::proxyOverWarp;
        // Set by a connect tap until the state moves (at most 30 s).
        bool pending = false;
    };

    static inline const QString grayLogo = QStringLiteral("assets/images/logo_gray.svg");
    static inline const QString yellowLogo = QStringLiteral("assets/images/logo_yellow.svg");
    static inline const QString greenLogo = QStringLiteral("assets/images/logo_green.svg");
    static inline const QString redLogo = QStringLiteral("assets/images/logo_red.svg");
    static inline const QColor red = QColor::fromRgba(0xFFF44336);
    static inline const QColor unmeasured = QColor::fromRgba(0xFFB9B067);
    static inline const QColor connectedColor = QColor::fromRgba(0xFF44A334);
    static inline const QColor idleColor = QColor::fromRgba(0xFF4A4D8B);

    QString label;
    QColor glowColor;
    QString image;
    bool enabled = false;
    // "Secured by WARP", or empty.
    QString warpMark;
    Action action = Action::none;

    static ConnectionButtonLook of(const Inputs& inputs, const Translations& translations);

    friend bool operator==(const ConnectionButtonLook&, const ConnectionButtonLook&) = default;
};

}  // namespace velqor
