#pragma once

#include <zlib.h>

#include <QByteArray>

namespace velqor::testing {

// `bytes` deflated: gzip by default, the zlib form with `windowBits` 15.
// Several calls with `flush` Z_FULL_FLUSH continue one stream.
inline QByteArray deflated(z_stream& stream, const QByteArray& bytes, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    QByteArray out;
    char buffer[64 * 1024];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
    return out;
}

inline QByteArray gzipped(const QByteArray& bytes, int windowBits = 15 + 16) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    QByteArray out = deflated(stream, bytes, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A gzip body of zeros that never ends, made in milliseconds: the head
// (gzip header and the first MiB), then a piece that stands for one more
// MiB each time it is sent (each MiB is flushed on its own, so every piece
// after the first is the same bytes).
struct EndlessGzip {
    QByteArray head;
    QByteArray piece;
};

inline EndlessGzip endlessGzipOfZeros() {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray mebibyte(1024 * 1024, '\0');
    EndlessGzip body;
    body.head = deflated(stream, mebibyte, Z_FULL_FLUSH);
    body.piece = deflated(stream, mebibyte, Z_FULL_FLUSH);
    deflateEnd(&stream);
    return body;
}

}  // namespace velqor::testing
