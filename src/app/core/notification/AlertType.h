#pragma once

#include <QString>

#include "core/utils/EnumNames.h"

namespace velqor {

// The kind of a CustomToast: informational (no caller uses it), error or
// success. Its text form is "AlertType.<name>".
enum class AlertType {
    info,
    error,
    success,
};

template <>
struct EnumNames<AlertType> {
    static constexpr std::string_view typeName = "AlertType";
    static constexpr std::array entries{
        std::pair{AlertType::info, std::string_view("info")},
        std::pair{AlertType::error, std::string_view("error")},
        std::pair{AlertType::success, std::string_view("success")},
    };
};

inline QString toText(AlertType value) {
    return QStringLiteral("AlertType.") + enumName(value);
}

}  // namespace velqor
