#pragma once

#include <QByteArray>
#include <optional>

#include "platform/channel/EncodableValue.h"

namespace velqor::platform {

// The standard binary message codec of the engine's channels.
//
// Decoding is bounds-checked: truncated input, an unknown type byte, trailing
// bytes or nesting deeper than a fixed limit make decode() return nothing.
class StandardMessageCodec {
  public:
    static QByteArray encode(const EncodableValue& value);
    static std::optional<EncodableValue> decode(const QByteArray& bytes);

    // Lower-level access for the method codec, which writes several values in a row.
    static void writeValue(QByteArray& out, const EncodableValue& value);
    // Reads one value at `pos`, advancing it; nothing on malformed input.
    static std::optional<EncodableValue> readValue(const QByteArray& in, qsizetype& pos);
};

}  // namespace velqor::platform
