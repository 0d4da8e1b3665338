/*
 * Finds where one HTTP/1.x body ends by counting the bytes that pass, without storing or changing
 * them. take chooses the way by the body's kind and hands chunked bodies to takeChunked, a state
 * machine that handles framing byte by byte and chunk data in runs. Its place is kept in members
 * between calls, so a body may be cut at any byte, but the pieces must come in stream order and
 * one object serves one body. Once the body is done or has failed, take returns 0.
 */
#include "front/HttpBodyFraming.h"

#include <algorithm>

namespace velqor::proxycore {

namespace {

// Longest chunk-size line (with its extensions) and trailer taken.
constexpr std::size_t kMaxSizeLine = 4096;
// Counts the bytes of the whole trailer, line ends included, so many short lines reach it as
// surely as one long line.
constexpr std::size_t kMaxTrailer = 64 * 1024;
// A chunk larger than this is no chunk any sender means.
constexpr std::uint64_t kMaxChunk = std::uint64_t{1} << 60;

// Returns -1 for a character that is no hex digit, so that the digit 0 stays distinct from the end
// of the size.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::size_t HttpBodyFraming::take(const char* data, std::size_t count) {
    if (done_ || failed_) {
        return 0;
    }
    switch (kind_) {
        case Kind::none:
            return 0;
        case Kind::untilClose:
            return count;
        case Kind::length: {
            // The minimum is taken in 64 bits, so a length beyond size_t is not cut short before
            // the comparison. With 10 bytes left, pieces of 4, 4 and 5 give 4, 4 and 2; the last 3
            // bytes follow the message.
            const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(left_, count));
            left_ -= taken;
            done_ = left_ == 0;
            return taken;
        }
        case Kind::chunked:
            return takeChunked(data, count);
    }
    return 0;
}

std::size_t HttpBodyFraming::takeChunked(const char* data, std::size_t count) {
    std::size_t i = 0;
    // Each failure comes before i moves past the bad byte, so the count returned covers just the
    // bytes accepted before it.
    const auto fail = [&] {
        failed_ = true;
        return i;
    };
    while (i < count && !done_) {
        const char c = data[i];
        switch (chunk_) {
            case Chunk::size: {
                const int digit = hexValue(c);
                if (digit >= 0) {
                    if (left_ > kMaxChunk) {
                        return fail();
                    }
                    left_ = left_ * 16 + static_cast<std::uint64_t>(digit);
                    // Without this flag an empty size line, or one that starts with ';', would
                    // pass for a chunk of size 0 and end the body.
                    sawDigit_ = true;
                } else if (sawDigit_ && (c == ';' || c == ' ' || c == '\t')) {
                    chunk_ = Chunk::extension;
                } else if (sawDigit_ && c == '\r') {
                    chunk_ = Chunk::sizeEnd;
                } else {
                    return fail();
                }
                if (++lineLength_ > kMaxSizeLine) {
                    return fail();
                }
                ++i;
                break;
            }
            case Chunk::extension:
                if (c == '\r') {
                    chunk_ = Chunk::sizeEnd;
                } else if (c == '\n') {
                    return fail();
                }
                if (++lineLength_ > kMaxSizeLine) {
                    return fail();
                }
                ++i;
                break;
            case Chunk::sizeEnd:
                if (c != '\n') {
                    return fail();
                }
                ++i;
                lineLength_ = 0;
                sawDigit_ = false;
                // Size 0 marks the last chunk. The trailer relies on lineLength_ having just been
                // reset, as it knows a line's start by that.
                chunk_ = left_ == 0 ? Chunk::trailer : Chunk::data;
                break;
            case Chunk::data: {
                const auto taken =
                    static_cast<std::size_t>(std::min<std::uint64_t>(left_, count - i));
                left_ -= taken;
                i += taken;
                if (left_ == 0) {
                    chunk_ = Chunk::dataEnd;
                }
                break;
            }
            case Chunk::dataEnd:
                if (c != '\r') {
                    return fail();
                }
                ++i;
                chunk_ = Chunk::dataEndLf;
                break;
            case Chunk::dataEndLf:
                if (c != '\n') {
                    return fail();
                }
                ++i;
                chunk_ = Chunk::size;
                break;
            case Chunk::trailer:
                // At the start of a trailer line: CR ends the trailer.
                if (lineLength_ == 0 && c == '\r') {
                    chunk_ = Chunk::trailerEnd;
                } else if (c == '\n') {
                    lineLength_ = 0;
                } else {
                    ++lineLength_;
                }
                if (++trailerBytes_ > kMaxTrailer) {
                    return fail();
                }
                ++i;
                break;
            case Chunk::trailerEnd:
                if (c != '\n') {
                    return fail();
                }
                ++i;
                done_ = true;
                break;
        }
    }
    return i;
}

}  // namespace velqor::proxycore
