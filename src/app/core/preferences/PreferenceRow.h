#pragma once

#include "core/preferences/PreferenceForm.h"
#include "core/preferences/PreferenceHolder.h"

namespace velqor {

// The holder of an application preference declared by a row.
template <typename T>
using PreferenceRowHolder = PreferenceHolder<T, PreferenceStored<T>>;

}  // namespace velqor

// One application preference, declared as a row inside its owner's table
// class (the feature that reads it):
//
//   class WindowPreferences {
//     public:
//       VELQOR_PREFERENCE_ROW(windowSize, "window_size", QSizeF, QSizeF(868.0, 668.0))
//   };
//
// declares `static const PreferenceRowHolder<QSizeF> windowSize`, a kept-alive
// holder registered as "Preferences.windowSize" whose state is the value
// stored under "window_size" in QSizeF's form (PreferenceForm), the default
// when nothing readable is stored.
#define VELQOR_PREFERENCE_ROW(member, key, Type, defaultValue)      \
    static inline const ::velqor::PreferenceRowHolder<Type> member{ \
        QStringLiteral("Preferences." #member),                     \
        ::velqor::preferenceDeclaration<Type>(QStringLiteral(key), defaultValue)};
