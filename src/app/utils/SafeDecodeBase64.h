#pragma once

#include <QByteArray>
#include <QString>

namespace velqor {

// Undoes a Base64 wrapping (RFC 4648, standard or URL-safe alphabet, padded
// to a multiple of four characters) of UTF-8 text. Returns `text` unchanged
// when it is not Base64 or its bytes are not well-formed UTF-8.
QString safeDecodeBase64(const QString& text);

// The same for text given as its UTF-8 bytes: the decoded bytes, or `utf8`
// itself (shared, not copied) when it is not Base64 of well-formed UTF-8.
// Never makes more than one decoded copy.
QByteArray safeDecodeBase64Utf8(const QByteArray& utf8);

}  // namespace velqor
