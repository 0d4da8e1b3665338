/*
 * Adapts a fuzz target's pointer and length to the text and byte types that parsers accept.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The fuzzer's bytes in the forms the readers take.
namespace velqor::fuzz {

// Borrows the fuzzer's buffer without copying, so the view must not outlive it.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline QByteArray asBytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Malformed UTF-8 becomes U+FFFD, so different inputs can give equal strings.
inline QString asQString(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace velqor::fuzz
