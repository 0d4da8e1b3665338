/*
 * Turns the option table into rows that can be walked at run time, and resets the resettable ones
 * in table order. Both lists are built on first use and then shared.
 */
#include "features/settings/data/ConfigOptions.h"

#include <QPointer>

#include "core/state/ProviderContainer.h"

namespace velqor {

const std::vector<ConfigOptionRow>& ConfigOptions::all() {
// `#member` makes the name text, while the plain `member` refers to the holder itself. The reset
// lambda therefore needs no capture, and `holder` points at a static object that outlives the
// container.
#define VELQOR_CONFIG_OPTION_ROW(member, resetName, decl)                         \
    ConfigOptionRow{QStringLiteral(#member),                                      \
                    ConfigOptions::member.declaration().key,                      \
                    QStringLiteral(resetName),                                    \
                    ConfigOptions::member.declaration().isSecret,                 \
                    &ConfigOptions::member,                                       \
                    [](ProviderContainer& container) {                            \
                        return container.notifier(ConfigOptions::member).reset(); \
                    }},
    static const std::vector<ConfigOptionRow> rows{
        VELQOR_CONFIG_OPTION_TABLE(VELQOR_CONFIG_OPTION_ROW)};
#undef VELQOR_CONFIG_OPTION_ROW
    return rows;
}

const std::vector<ConfigOptionRow>& ConfigOptions::preferences() {
    static const std::vector<ConfigOptionRow> rows = [] {
        std::vector<ConfigOptionRow> resettable;
        for (const auto& row : all()) {
            if (row.resettable()) {
                resettable.push_back(row);
            }
        }
        return resettable;
    }();
    return rows;
}

QCoro::Task<void> ConfigOptions::resetPreferences(ProviderContainer& container) {
    // Each reset can suspend, and the container may be destroyed meanwhile. The QPointer then
    // turns null and the remaining rows are skipped, where the plain reference would dangle.
    QPointer<ProviderContainer> alive(&container);
    for (const auto& row : preferences()) {
        if (!alive) {
            co_return;
        }
        co_await row.reset(*alive);
    }
}

}  // namespace velqor
