#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>

namespace velqor {

// Undoes the content coding of an answer's body (gzip or deflate) as its
// pieces arrive, handing the decoded body out a bounded piece at a time: a
// few compressed bytes that stand for gigabytes never become one buffer,
// and the reader can stop the decoding the moment it has had enough.
class HttpBodyDecoder {
  public:
    // The decoded bytes handed out at most at a time.
    static constexpr qsizetype pieceBytes = 64 * 1024;
    // What a request offers as "Accept-Encoding" when it decodes the body
    // itself.
    static constexpr const char* acceptedCodings = "gzip, deflate";

    enum class Coding { identity, gzip, deflate };

    // The coding a "Content-Encoding" value names; identity for none. An
    // unknown coding (not offered) is passed on as identity, as it is.
    static Coding codingOf(QByteArrayView contentEncoding);

    explicit HttpBodyDecoder(Coding coding);
    ~HttpBodyDecoder();
    HttpBodyDecoder(const HttpBodyDecoder&) = delete;
    HttpBodyDecoder& operator=(const HttpBodyDecoder&) = delete;

    // Takes the next coded bytes and calls `take` with each decoded piece,
    // until `take` answers false (then nothing more is decoded). False when
    // the bytes do not decode.
    bool feed(QByteArrayView coded, const std::function<bool(QByteArrayView)>& take);
    // Whether the coded body has come to its end (always for identity).
    bool complete() const;
    // Whether any coded byte has arrived.
    bool started() const { return started_; }

  private:
    struct Stream;

    Coding coding_;
    std::unique_ptr<Stream> stream_;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace velqor
