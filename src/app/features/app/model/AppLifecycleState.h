#pragma once

#include <QString>
#include <Qt>

#include "core/utils/EnumNames.h"

namespace velqor {

// The application's lifecycle state as the root view reports it; its text
// form is "AppLifecycleState.<name>". From Qt's application state: active is
// `resumed`, inactive `inactive`, hidden `hidden`, suspended `paused`.
enum class AppLifecycleState {
    detached,
    resumed,
    inactive,
    hidden,
    paused,
};

template <>
struct EnumNames<AppLifecycleState> {
    static constexpr std::string_view typeName = "AppLifecycleState";
    static constexpr std::array entries{
        std::pair{AppLifecycleState::detached, std::string_view("detached")},
        std::pair{AppLifecycleState::resumed, std::string_view("resumed")},
        std::pair{AppLifecycleState::inactive, std::string_view("inactive")},
        std::pair{AppLifecycleState::hidden, std::string_view("hidden")},
        std::pair{AppLifecycleState::paused, std::string_view("paused")},
    };
};

inline QString toText(AppLifecycleState state) {
    return QStringLiteral("AppLifecycleState.") + enumName(state);
}

inline AppLifecycleState appLifecycleStateOf(Qt::ApplicationState state) {
    switch (state) {
        case Qt::ApplicationActive:
            return AppLifecycleState::resumed;
        case Qt::ApplicationInactive:
            return AppLifecycleState::inactive;
        case Qt::ApplicationHidden:
            return AppLifecycleState::hidden;
        case Qt::ApplicationSuspended:
            return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

}  // namespace velqor
