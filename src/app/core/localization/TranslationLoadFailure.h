#pragma once

#include <QString>

#include "core/localization/AppLocale.h"

namespace velqor {

// A locale's string table could not be loaded.
struct TranslationLoadFailure {
    enum class Reason {
        unreadable,  // the table's file is missing or cannot be read
        invalid,     // the file does not hold a valid table
    };

    AppLocale locale;
    Reason reason = Reason::unreadable;
    QString detail;

    QString message() const {
        return QStringLiteral("string table of [%1] could not be loaded: %2")
            .arg(locale.toString(), detail);
    }

    friend bool operator==(const TranslationLoadFailure& a, const TranslationLoadFailure& b) {
        return a.locale == b.locale && a.reason == b.reason && a.detail == b.detail;
    }
};

}  // namespace velqor
