/*
 * Captures the calling thread's stack with the C library's backtrace functions and formats it as
 * numbered lines.
 */
#include "core/error/StackTrace.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace velqor {

namespace {
// Deeper stacks lose their outermost frames.
constexpr int kMaxFrames = 64;
}  // namespace

QString StackTrace::current() {
    std::array<void*, kMaxFrames> frames{};
    const int count = ::backtrace(frames.data(), kMaxFrames);
    if (count <= 0) {
        return {};
    }
    // backtrace_symbols allocates the pointers and strings as one block, so a single free releases
    // both. When it returns null, raw addresses are printed instead.
    const std::unique_ptr<char*, decltype(&std::free)> symbols(
        ::backtrace_symbols(frames.data(), count), &std::free);
    QString text;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        const QString frame =
            symbols ? QString::fromLocal8Bit(symbols.get()[i])
                    : QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(frames[i]), 0, 16);
        // Frame 1, the caller, prints as #0.
        text += QStringLiteral("#%1 %2").arg(i - 1).arg(frame);
    }
    return text;
}

QString StackTrace::of(const AnyError& error) {
    return error.stackTrace.isEmpty() ? current() : error.stackTrace;
}

}  // namespace velqor
