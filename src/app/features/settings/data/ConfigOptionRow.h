#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace velqor {

class ProviderBase;
class ProviderContainer;

// One core option as a row of the option table, whatever its value type.
struct ConfigOptionRow {
    // The ConfigOptions member ("mixedPort"); its holder is named
    // "ConfigOptions.<member>".
    QString member;
    // The key in the preference store ("mixed-port").
    QString key;
    // The name in ConfigOptions::preferences() ("tls-tricks.fragment-size"),
    // empty for an option that a reset keeps.
    QString resetName;
    bool isSecret = false;
    const ProviderBase* holder = nullptr;
    // Removes the stored value and rebuilds the holder (its default then).
    std::function<QCoro::Task<void>(ProviderContainer&)> reset;

    bool resettable() const { return !resetName.isEmpty(); }
};

}  // namespace velqor
