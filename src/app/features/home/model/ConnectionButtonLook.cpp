/*
 * Derives the button's look from one set of inputs, each part on its own from a few shared
 * conditions. Being busy outranks being connected for the label, the image and whether taps are
 * enabled, while the glow and the action ignore it.
 */
#include "features/home/model/ConnectionButtonLook.h"

#include "core/localization/Translations.h"

namespace velqor {

namespace {

constexpr int kTimeoutDelay = 65000;

}  // namespace

ConnectionButtonLook ConnectionButtonLook::of(const Inputs& inputs,
                                              const Translations& translations) {
    const auto& state = inputs.state;
    const bool isData = state.isData();
    const std::optional<ConnectionStatus>& status = state.value();
    const bool connectedNow = isData && status && status->is<ConnectionStatus::Connected>();
    // isData is not required, so a Connecting status kept through loading or an error still counts
    // as busy.
    const bool busy = inputs.pending || (status && status->is<ConnectionStatus::Connecting>());
    const int delay = inputs.delay;

    ConnectionButtonLook look;

    // Connected but without a usable latency still reads as connecting: 0 and 65000 do, 120 shows
    // the status text. Loading and error leave the label empty unless busy.
    if (busy || (connectedNow && (delay <= 0 || delay >= kTimeoutDelay))) {
        look.label = translations.connection().connecting();
    } else if (isData && status) {
        look.label = status->present(translations);
    }

    if (connectedNow) {
        look.glowColor = delay >= kTimeoutDelay ? red : (delay <= 0 ? unmeasured : connectedColor);
    } else {
        look.glowColor = isData ? idleColor : red;
    }

    if (busy) {
        look.image = yellowLogo;
    } else if (connectedNow) {
        look.image = delay >= kTimeoutDelay ? redLogo : (delay <= 0 ? yellowLogo : greenLogo);
    } else if (state.hasError()) {
        look.image = redLogo;
    } else {
        look.image = grayLogo;
    }

    const bool disconnectedNow = isData && status && status->is<ConnectionStatus::Disconnected>();
    if (busy) {
        look.enabled = false;
    } else {
        look.enabled = connectedNow || disconnectedNow || state.hasError();
    }

    // Uses the kept status, so the mark stays while a connected state reloads.
    const bool connectedValue = status && status->is<ConnectionStatus::Connected>();
    if (inputs.enableWarp && inputs.warpDetourMode == WarpDetourMode::warpOverProxy && delay >= 1 &&
        delay <= kTimeoutDelay && connectedValue) {
        look.warpMark = translations.connection().secure();
    }

    if (connectedNow) {
        look.action = Action::disconnect;
    } else if (disconnectedNow || state.hasError()) {
        look.action = Action::connect;
    }
    return look;
}

}  // namespace velqor
