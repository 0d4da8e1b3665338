/*
 * Turns the off, include or exclude choice into the list it works on, and picks the translated
 * texts of a list or a choice from the same branch of the string tree. PerAppProxy calls
 * listModeOf when it has no mode of its own.
 */
#include "features/per_app_proxy/model/PerAppProxyModes.h"

#include "core/localization/Translations.h"

namespace velqor {

std::optional<AppProxyMode> listModeOf(PerAppProxyMode mode) {
    switch (mode) {
        case PerAppProxyMode::off:
            return std::nullopt;
        case PerAppProxyMode::include:
            return AppProxyMode::include;
        case PerAppProxyMode::exclude:
            return AppProxyMode::exclude;
    }
    // Reached only by a value outside the three enumerators, for example one cast from a number;
    // it counts as having no list.
    return std::nullopt;
}

QString presentAppProxyMode(AppProxyMode mode, const Translations& t) {
    const auto& modes = t.pages().settings().routing().perAppProxy().modes();
    return mode == AppProxyMode::include ? modes.proxy() : modes.bypass();
}

QString presentPerAppProxyMode(PerAppProxyMode mode, const Translations& t) {
    const auto& modes = t.pages().settings().routing().perAppProxy().modes();
    switch (mode) {
        case PerAppProxyMode::off:
            return modes.allMsg();
        case PerAppProxyMode::include:
            return modes.proxyMsg();
        case PerAppProxyMode::exclude:
            return modes.bypassMsg();
    }
    return {};
}

}  // namespace velqor
