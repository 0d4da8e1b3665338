#include "utils/SafeDecodeBase64.h"

#include <QByteArray>
#include <QStringDecoder>
#include <optional>

namespace velqor {

namespace {

// Strict RFC 4648 decoding that takes both alphabets: the length is a
// multiple of four, "=" only as one or two final padding characters, and
// nothing else (no white space). Qt's decoder takes one alphabet at a time and
// accepts missing padding, so the form is checked here first.
std::optional<QByteArray> decodeBase64(const QString& text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    QByteArray normalised;
    normalised.reserve(text.size());
    qsizetype padding = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'=') {
            ++padding;
            normalised.append('=');
            continue;
        }
        if (padding > 0) {
            return std::nullopt;
        }
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'+' || u == u'/') {
            normalised.append(static_cast<char>(u));
        } else if (u == u'-') {
            normalised.append('+');
        } else if (u == u'_') {
            normalised.append('/');
        } else {
            return std::nullopt;
        }
    }
    if (padding > 2) {
        return std::nullopt;
    }
    auto result =
        QByteArray::fromBase64Encoding(normalised, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return *result;
}

// The same check on bytes, decoding straight from `text` when it uses one
// alphabet only (a copy is made for the other alphabet's characters only
// when both appear).
std::optional<QByteArray> decodeBase64Bytes(const QByteArray& text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    bool standard = false;
    bool urlSafe = false;
    for (const char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0) {
            return std::nullopt;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            continue;
        }
        if (c == '+' || c == '/') {
            standard = true;
        } else if (c == '-' || c == '_') {
            urlSafe = true;
        } else {
            return std::nullopt;
        }
    }
    if (padding > 2) {
        return std::nullopt;
    }
    QByteArray::Base64Options options = QByteArray::AbortOnBase64DecodingErrors;
    QByteArray mixed;
    if (urlSafe && !standard) {
        options |= QByteArray::Base64UrlEncoding;
    } else if (urlSafe) {
        mixed = text;
        mixed.replace('-', '+').replace('_', '/');
    }
    auto result = QByteArray::fromBase64Encoding(mixed.isNull() ? text : mixed, options);
    if (!result) {
        return std::nullopt;
    }
    return *result;
}

}  // namespace

QString safeDecodeBase64(const QString& text) {
    const auto bytes = decodeBase64(text);
    if (!bytes) {
        return text;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(*bytes);
    if (decoder.hasError()) {
        return text;
    }
    return decoded;
}

QByteArray safeDecodeBase64Utf8(const QByteArray& utf8) {
    auto bytes = decodeBase64Bytes(utf8);
    if (!bytes || !QByteArrayView(*bytes).isValidUtf8()) {
        return utf8;
    }
    return std::move(*bytes);
}

}  // namespace velqor
