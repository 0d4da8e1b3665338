#pragma once

#include <QString>

namespace velqor {

// Undoes a Base64 wrapping (RFC 4648, standard or URL-safe alphabet, padded
// to a multiple of four characters) of UTF-8 text. Returns `text` unchanged
// when it is not Base64 or its bytes are not well-formed UTF-8.
QString safeDecodeBase64(const QString& text);

}  // namespace velqor
