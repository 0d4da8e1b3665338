/*
 * Plays one fixed buffer of log records to whoever watches. watchLogs() keeps a single listener
 * and sends it the buffer from a timer, while init() and clearLogs() succeed at once and change
 * nothing.
 */
#include "SampleLogRepository.h"

#include <chrono>

namespace velqor {

QCoro::Task<tl::expected<void, LogFailure>> SampleLogRepository::init() {
    co_return tl::expected<void, LogFailure>{};
}

LogSubscription SampleLogRepository::watchLogs(Listener listener) {
    listener_ = std::move(listener);
    // The delay lets the caller receive its subscription before the event arrives. If the
    // subscription's callback has emptied listener_ by then, the check drops the event.
    QTimer::singleShot(50, [this] {
        if (listener_.onEvent) {
            listener_.onEvent(LogsEvent(sample()));
        }
    });
    return LogSubscription([this] { listener_ = {}; });
}

QCoro::Task<tl::expected<void, LogFailure>> SampleLogRepository::clearLogs() {
    co_return tl::expected<void, LogFailure>{};
}

std::vector<LogEntity> SampleLogRepository::sample() {
    using namespace std::chrono;
    // Row times are offsets from 08:09:00 UTC: the info row, 1 s + 250431 us later, becomes
    // 08:09:01.250431. Microseconds are needed to keep the last two rows apart.
    const sys_time<microseconds> start{sys_days{year{2024} / May / 1} + 8h + 9min};
    const struct {
        LogLevel level;
        microseconds after;
        const char* message;
    } rows[] = {
        {LogLevel::trace, 0us, "+0000 2024-05-01 router: sniffed protocol: tls"},
        {LogLevel::debug, 120ms, "+0000 2024-05-01 dns: lookup example.com"},
        {LogLevel::info, 1s + 250431us,
         "+0000 2024-05-01 inbound/mixed[mixed-in]: inbound connection from 127.0.0.1:50122"},
        {LogLevel::warn, 2s, "+0000 2024-05-01 outbound/vless[proxy]: handshake slow (812 ms)"},
        {LogLevel::error, 3s + 5ms,
         "+0000 2024-05-01 dial tcp 203.0.113.9:443: connection refused <not html>"},
        {LogLevel::fatal, 4s, "+0000 2024-05-01 start service: bind 127.0.0.1:2334: in use"},
        {LogLevel::panic, 4s + 1us, "+0000 2024-05-01 runtime error: index out of range"},
    };
    std::vector<LogEntity> buffer;
    for (const auto& row : rows) {
        buffer.push_back({row.level, start + row.after, QString::fromUtf8(row.message)});
    }
    return buffer;
}

}  // namespace velqor
