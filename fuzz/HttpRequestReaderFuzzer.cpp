// The account-service stand-in's request reader: any bytes as what a
// connection brings, handed over in pieces whose sizes the first byte picks,
// read within small limits so that every refusal is reached.
#include <cstdlib>

#include "FuzzInput.h"
#include "HttpRequestReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velqor::accountservice::HttpRequestReader;
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 64;
    HttpRequestReader::Limits limits;
    limits.maxHeadBytes = 2048;
    limits.maxHeaders = 16;
    limits.maxBodyBytes = 1024;
    HttpRequestReader reader(limits);
    HttpRequestReader::State state = HttpRequestReader::State::reading;
    for (std::size_t at = 1; at < size && state == HttpRequestReader::State::reading; at += piece) {
        state = reader.feed(velqor::fuzz::asBytes(data + at, std::min(piece, size - at)));
    }
    if (state != reader.state()) {
        std::abort();
    }
    if (state == HttpRequestReader::State::failed) {
        const int status = reader.failureStatus();
        if ((status != 400 && status != 413 && status != 431 && status != 501 && status != 505) ||
            reader.failureReason().isEmpty()) {
            std::abort();
        }
    }
    if (state == HttpRequestReader::State::complete) {
        const auto& request = reader.request();
        if (request.method.isEmpty() || !request.target.startsWith('/') ||
            request.headers.size() > limits.maxHeaders ||
            request.body.size() > limits.maxBodyBytes ||
            request.path + (request.query.isNull() ? QByteArray() : "?" + request.query) !=
                request.target) {
            std::abort();
        }
        (void)request.headerValues("Content-Length");
        // Once complete, more bytes change nothing.
        if (reader.feed("GET / HTTP/1.1\r\n\r\n") != HttpRequestReader::State::complete) {
            std::abort();
        }
    }
    return 0;
}
