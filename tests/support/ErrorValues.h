#pragma once

#include <QString>

#include "core/error/AnyError.h"

namespace velqor::testing {

// An error value with just a kind and a text.
inline AnyError errorWithText(const QString& text, ErrorKind kind = ErrorKind::other) {
    AnyError error;
    error.kind = kind;
    error.text = text;
    return error;
}

}  // namespace velqor::testing
