/*
 * Builds and checks the one-line message of the hand-off. The receiver feeds chunks to `append`
 * until the state leaves `incomplete`; `finish` then decodes the line and settles the state. Both
 * directions refuse control characters and share one size limit.
 */
#include "platform/links/HandOffLine.h"

#include <QStringDecoder>

namespace velqor::platform {

HandOffLine::State HandOffLine::append(const QByteArray& bytes) {
    if (state_ != State::incomplete) {
        return state_;
    }
    buffer_.append(bytes);
    const auto end = buffer_.indexOf('\n');
    // With 8192 bytes and no end among them, the end could at best be byte 8193, one past the
    // limit.
    if (end < 0) {
        // A line that can no longer end within the limit is given up now.
        if (buffer_.size() >= maxBytes) {
            state_ = State::rejected;
            buffer_.clear();
        }
        return state_;
    }
    if (end + 1 > maxBytes || end + 1 != buffer_.size()) {
        // Too long, or more than the one line.
        state_ = State::rejected;
        buffer_.clear();
        return state_;
    }
    finish(buffer_.left(end));
    return state_;
}

void HandOffLine::finish(QByteArray line) {
    buffer_.clear();
    // Dropped before the control character check, which would otherwise reject a line ended by
    // "\r\n".
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in the conversion to QString, so `hasError` means something only after this
    // statement.
    QString text = decoder.decode(line);
    if (decoder.hasError() || line.contains('\0')) {
        state_ = State::rejected;
        return;
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            state_ = State::rejected;
            return;
        }
    }
    text_ = std::move(text);
    state_ = State::complete;
}

std::optional<QByteArray> HandOffLine::encode(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return std::nullopt;
        }
    }
    QByteArray line = text.toUtf8();
    line.append('\n');
    // The end counts too: 8191 bytes of UTF-8 text fit, 8192 do not.
    if (line.size() > maxBytes) {
        return std::nullopt;
    }
    return line;
}

}  // namespace velqor::platform
