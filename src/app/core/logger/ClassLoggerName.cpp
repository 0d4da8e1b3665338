/*
 * Demangles a type's name, falling back to the raw one, and strips it to the class name.
 */
#include "core/logger/ClassLoggerName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace velqor {

QString classLoggerName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    // Template arguments go first, since they may contain "::" themselves: "a::B<c::D>" becomes
    // "a::B", then "B".
    if (const auto angle = name.indexOf(QLatin1Char('<')); angle >= 0) {
        name.truncate(angle);
    }
    if (const auto scope = name.lastIndexOf(QStringLiteral("::")); scope >= 0) {
        name.remove(0, scope + 2);
    }
    return name;
}

}  // namespace velqor
