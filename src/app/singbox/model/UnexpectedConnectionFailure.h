#pragma once

#include <QString>
#include <optional>

#include "core/error/AnyError.h"
#include "core/model/PresentedError.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {

class Translations;

// ConnectionFailure.unexpected: a set-up, start, stop or restart that went
// wrong, or an internal start problem the core reported. The connection
// holder searches the text form for words of a privilege problem, so the
// error's text appears in it unchanged.
struct UnexpectedConnectionFailure : UnexpectedFailure {
    // A failure whose error is the text `text`.
    static UnexpectedConnectionFailure ofText(const QString& text);

    // "ConnectionFailure.unexpected(error: <error>, stackTrace: <trace>)",
    // "null" for an absent part.
    QString toString() const;
    // "Unexpected failure", with the error's text as detail when there is one.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const UnexpectedConnectionFailure&,
                           const UnexpectedConnectionFailure&) = default;
};

}  // namespace velqor
