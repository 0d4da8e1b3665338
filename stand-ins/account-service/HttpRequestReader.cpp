/*
 * Parses a request step by step as its bytes come in. feed() gathers them in buffer_ until the
 * blank line that ends the head, passes the head once to readHead(), and from then on lets
 * readBody() wait for bodyLength_ bytes. Each step returns the current state: reading means that
 * nothing is wrong so far, while complete and failed are final. The announced body length is
 * checked before the body is waited for, so one over the limit is refused early.
 */
#include "HttpRequestReader.h"

#include <QList>
#include <algorithm>

namespace velqor::accountservice {

namespace {

// RFC 9110 token characters, as in methods and header names.
bool isTokenText(const QByteArray& text) {
    static const QByteArray extra = QByteArrayLiteral("!#$%&'*+-.^_`|~");
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && !extra.contains(c)) {
            return false;
        }
    }
    return true;
}

// Visible characters, spaces and tabs: what a header value may hold.
bool isFieldValue(const QByteArray& text) {
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters; as it is, they pass.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool isRequestTarget(const QByteArray& target) {
    if (!target.startsWith('/')) {
        return false;
    }
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace

HttpRequestReader::State HttpRequestReader::feed(const QByteArray& bytes) {
    if (state_ != State::reading) {
        return state_;
    }
    buffer_.append(bytes);
    if (!headRead_) {
        // The search and the scan below start from the front on each call, because a CR and its
        // LF, or the blank line, may be split between two reads.
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        // A line that ends in a bare line feed fails at once, rather than
        // when the deadline passes while waiting for an end that never comes.
        const qsizetype scanned = end < 0 ? buffer_.size() : end;
        for (qsizetype i = 0; i < scanned; ++i) {
            if (buffer_[i] == '\n' && (i == 0 || buffer_[i - 1] != '\r')) {
                return fail(400, QStringLiteral("a line does not end in CR LF"));
            }
        }
        if (end < 0) {
            if (buffer_.size() > limits_.maxHeadBytes) {
                return fail(431, QStringLiteral("the request head is too large"));
            }
            return state_;
        }
        // The four bytes of the line ends count too: with a limit of 16384, they may begin at
        // offset 16380 at the latest.
        if (end + 4 > limits_.maxHeadBytes) {
            return fail(431, QStringLiteral("the request head is too large"));
        }
        const QByteArray head = buffer_.left(end);
        buffer_.remove(0, end + 4);
        headRead_ = true;
        if (readHead(head) != State::reading) {
            return state_;
        }
    }
    return readBody();
}

HttpRequestReader::State HttpRequestReader::readHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    // The last line has no CR left, as feed() cut the head before it; the others still carry
    // theirs.
    auto stripped = [](QByteArray line) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return line;
    };

    // Two spaces in a row give an empty extra part, so exactly one space must stand between the
    // three parts.
    const QList<QByteArray> parts = stripped(lines.first()).split(' ');
    if (parts.size() != 3 || !isTokenText(parts[0]) || !isRequestTarget(parts[1])) {
        return fail(400, QStringLiteral("the request line is malformed"));
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        return fail(505, QStringLiteral("only HTTP/1.1 is spoken here"));
    }
    request_.method = parts[0];
    request_.target = parts[1];
    // Only the first question mark divides: "/a?b=1?c" gives the path "/a" and the query "b=1?c".
    const qsizetype question = request_.target.indexOf('?');
    request_.path = question < 0 ? request_.target : request_.target.left(question);
    request_.query = question < 0 ? QByteArray() : request_.target.mid(question + 1);

    if (lines.size() - 1 > limits_.maxHeaders) {
        return fail(431, QStringLiteral("too many headers"));
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = stripped(lines[i]);
        const qsizetype colon = line.indexOf(':');
        // A folded line (one that begins with white space) is refused, as is
        // white space before the colon.
        if (colon <= 0 || !isTokenText(line.left(colon))) {
            return fail(400, QStringLiteral("a header line is malformed"));
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!isFieldValue(value)) {
            return fail(400, QStringLiteral("a header value holds control characters"));
        }
        request_.headers.append({line.left(colon), value});
    }

    if (!request_.headerValues("Transfer-Encoding").isEmpty()) {
        return fail(501, QStringLiteral("transfer codings are not accepted; send Content-Length"));
    }
    const QList<QByteArray> lengths = request_.headerValues("Content-Length");
    if (lengths.isEmpty()) {
        return state_;
    }
    for (const auto& length : lengths) {
        // Repeated headers are compared as text: "5" twice is accepted, "5" and "05" conflict.
        if (length != lengths.first()) {
            return fail(400, QStringLiteral("conflicting Content-Length headers"));
        }
    }
    const QByteArray& length = lengths.first();
    // At most 18 digits keep the value below 10^18, which fits a 64-bit integer, so the conversion
    // cannot overflow.
    if (length.isEmpty() || length.size() > 18 ||
        !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return fail(400, QStringLiteral("Content-Length is not a number"));
    }
    bodyLength_ = length.toLongLong();
    if (bodyLength_ > limits_.maxBodyBytes) {
        return fail(413, QStringLiteral("the request body is too large"));
    }
    return state_;
}

HttpRequestReader::State HttpRequestReader::readBody() {
    // Without Content-Length, bodyLength_ is 0, so the request completes as soon as its head is
    // read, with an empty body.
    if (buffer_.size() < bodyLength_) {
        return state_;
    }
    request_.body = buffer_.left(bodyLength_);
    buffer_.clear();
    state_ = State::complete;
    return state_;
}

// Returns the failed state so that a caller can refuse and leave in one statement. request_ may be
// partly filled by then.
HttpRequestReader::State HttpRequestReader::fail(int status, const QString& reason) {
    state_ = State::failed;
    failureStatus_ = status;
    failureReason_ = reason;
    buffer_.clear();
    return state_;
}

}  // namespace velqor::accountservice
