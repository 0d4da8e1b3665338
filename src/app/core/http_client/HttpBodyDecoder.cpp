/*
 * Runs the coded pieces through one zlib stream that lives as long as the decoder, so a piece may
 * end anywhere in the coded data and the next feed() goes on from there. Output passes through a
 * fixed stack buffer to the callback, and complete() reads the flags that feed() leaves behind.
 */
#include "core/http_client/HttpBodyDecoder.h"

#include <zlib.h>

namespace velqor {

struct HttpBodyDecoder::Stream {
    z_stream z{};
    bool open = false;

    ~Stream() {
        // inflateEnd may only follow an inflateInit2 that succeeded, which is what open records.
        if (open) {
            inflateEnd(&z);
        }
    }
};

HttpBodyDecoder::Coding HttpBodyDecoder::codingOf(QByteArrayView contentEncoding) {
    const QByteArray name = contentEncoding.trimmed().toByteArray().toLower();
    if (name == "gzip" || name == "x-gzip") {
        return Coding::gzip;
    }
    if (name == "deflate") {
        return Coding::deflate;
    }
    return Coding::identity;
}

HttpBodyDecoder::HttpBodyDecoder(Coding coding) : coding_(coding) {
    if (coding_ == Coding::identity) {
        return;
    }
    stream_ = std::make_unique<Stream>();
    // 32 more than the window: a gzip or a zlib header, whichever comes.
    stream_->open = inflateInit2(&stream_->z, 15 + 32) == Z_OK;
}

HttpBodyDecoder::~HttpBodyDecoder() = default;

bool HttpBodyDecoder::feed(QByteArrayView coded, const std::function<bool(QByteArrayView)>& take) {
    if (coded.isEmpty()) {
        return true;
    }
    started_ = true;
    if (coding_ == Coding::identity) {
        take(coded);
        return true;
    }
    // A failed inflateInit2 in the constructor surfaces here, as data that does not decode.
    if (!stream_->open) {
        return false;
    }
    z_stream& z = stream_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
    z.avail_in = static_cast<uInt>(coded.size());
    char out[pieceBytes];
    for (;;) {
        if (ended_) {
            if (z.avail_in == 0) {
                break;
            }
            // Another member after the end of one (concatenated gzip).
            if (inflateReset(&z) != Z_OK) {
                return false;
            }
            ended_ = false;
        }
        // Input that decodes to 150 KiB leaves as 64, 64 and 22 KiB; the last piece does not fill
        // the buffer, which ends the loop.
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        const int status = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means that no progress was possible, so the stream can go on with more
        // input.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            return false;
        }
        const qsizetype produced = static_cast<qsizetype>(sizeof out - z.avail_out);
        ended_ = status == Z_STREAM_END;
        if (produced > 0 && !take(QByteArrayView(out, produced))) {
            // The caller's stop is no failure, but the input left over is dropped: the next feed()
            // overwrites next_in.
            return true;
        }
        // Done with this piece once its input is taken and no output waits
        // (the buffer was not filled), or when nothing moved.
        if ((z.avail_in == 0 && z.avail_out != 0) || (status == Z_BUF_ERROR && produced == 0)) {
            break;
        }
    }
    return true;
}

bool HttpBodyDecoder::complete() const {
    return coding_ == Coding::identity || !started_ || ended_;
}

}  // namespace velqor
