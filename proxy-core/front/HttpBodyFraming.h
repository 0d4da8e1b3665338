#pragma once

#include <cstddef>
#include <cstdint>

namespace velqor::proxycore {

// Where the body of one HTTP/1.x message ends, told from the bytes that
// follow its head: none, a length, chunks (with their trailer) or the end
// of the stream. It only counts; the bytes go on as they are.
class HttpBodyFraming {
  public:
    enum class Kind { none, length, chunked, untilClose };

    static HttpBodyFraming none() { return HttpBodyFraming(Kind::none, 0); }
    static HttpBodyFraming ofLength(std::uint64_t length) {
        return HttpBodyFraming(length == 0 ? Kind::none : Kind::length, length);
    }
    static HttpBodyFraming chunked() { return HttpBodyFraming(Kind::chunked, 0); }
    static HttpBodyFraming untilClose() { return HttpBodyFraming(Kind::untilClose, 0); }

    HttpBodyFraming() = default;

    // How many of the `count` bytes at `data` belong to the body; the rest
    // (if any) follows the message.
    std::size_t take(const char* data, std::size_t count);

    Kind kind() const { return kind_; }
    // The body is whole (never for untilClose).
    bool done() const { return done_; }
    // The chunks broke their format; nothing more is taken.
    bool failed() const { return failed_; }

  private:
    enum class Chunk { size, extension, sizeEnd, data, dataEnd, dataEndLf, trailer, trailerEnd };

    HttpBodyFraming(Kind kind, std::uint64_t length)
        : kind_(kind), left_(length), done_(kind == Kind::none) {}

    std::size_t takeChunked(const char* data, std::size_t count);

    Kind kind_ = Kind::none;
    std::uint64_t left_ = 0;
    bool done_ = true;
    bool failed_ = false;
    Chunk chunk_ = Chunk::size;
    bool sawDigit_ = false;
    std::size_t lineLength_ = 0;  // of the size line or trailer line so far
    std::size_t trailerBytes_ = 0;
};

}  // namespace velqor::proxycore
