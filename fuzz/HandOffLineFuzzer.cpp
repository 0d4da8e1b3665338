// The deep-link hand-off line a later start sends to the running app: any
// bytes, in pieces whose sizes the first byte picks. A line read back must
// be one a sender could have written.
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/links/HandOffLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velqor::platform::HandOffLine;
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 32;
    HandOffLine line;
    HandOffLine::State state = HandOffLine::State::incomplete;
    for (std::size_t at = 1; at < size && state == HandOffLine::State::incomplete; at += piece) {
        state = line.append(velqor::fuzz::asBytes(data + at, std::min(piece, size - at)));
    }
    if (state != line.state()) {
        std::abort();
    }
    if (state == HandOffLine::State::complete) {
        const QString text = line.text();
        if (text.contains(QLatin1Char('\n'))) {
            std::abort();
        }
        // What was read goes back the same way.
        const auto encoded = HandOffLine::encode(text);
        if (!encoded || encoded->size() > HandOffLine::maxBytes) {
            std::abort();
        }
        HandOffLine again;
        if (again.append(*encoded) != HandOffLine::State::complete || again.text() != text) {
            std::abort();
        }
        if (line.append("more\n") != HandOffLine::State::complete) {
            std::abort();
        }
    }
    // Whatever text is offered, encode() gives a line that reads back as it
    // (but for a leading U+FEFF, which the reader takes for a byte order
    // mark).
    const QString offered = velqor::fuzz::asQString(data + 1, size - 1);
    const auto encoded =
        offered.startsWith(QChar(0xFEFF)) ? std::nullopt : HandOffLine::encode(offered);
    if (encoded) {
        HandOffLine back;
        if (back.append(*encoded) != HandOffLine::State::complete || back.text() != offered) {
            std::abort();
        }
    }
    return 0;
}
