/*
 * Collects the cores' log records into one bounded buffer, publishes it and repeats the records in
 * the application's log. `keepListening` decides whether a stream can stay and otherwise calls
 * `listen`, which swaps the stream in the registry; each arriving record then goes through
 * `onRecord`. Streams under different prefixes feed the same buffer.
 */
#include "tavrincore/CoreLogBuffer.h"

#include <QPointer>
#include <QStringList>

#include "tavrincore/CoreStreamRegistry.h"
#include "tavrincore/client/CoreClient.h"
#include "tavrincore/client/LogMessageStream.h"

namespace velqor {

namespace {

// The core log level asked for, from the "log-level" option.
tvcore::LogLevel requestedLogLevel(const QString& option) {
    if (option == QLatin1String("trace")) {
        return tvcore::TRACE;
    }
    if (option == QLatin1String("debug")) {
        return tvcore::DEBUG;
    }
    if (option == QLatin1String("info")) {
        return tvcore::INFO;
    }
    if (option == QLatin1String("error")) {
        return tvcore::ERROR;
    }
    // The core's levels as used here have no separate "panic", so it shares FATAL.
    if (option == QLatin1String("fatal") || option == QLatin1String("panic")) {
        return tvcore::FATAL;
    }
    return tvcore::WARNING;  // "warn", the option's default
}

// The level at which a core record's lines are logged again.
LoggerLevel relogLevel(tvcore::LogLevel level) {
    switch (level) {
        case tvcore::DEBUG:
            return LoggerLevel::debug;
        case tvcore::WARNING:
            return LoggerLevel::warning;
        case tvcore::ERROR:
        case tvcore::FATAL:
            return LoggerLevel::error;
        default:
            return LoggerLevel::info;  // TRACE and INFO
    }
}

CoreLogMessage toLogMessage(const tvcore::LogMessage& record) {
    CoreLogMessage message;
    message.level = record.level();
    message.type = record.type();
    message.message = QString::fromStdString(record.message());
    message.seconds = record.time().seconds();
    message.nanos = record.time().nanos();
    return message;
}

}  // namespace

CoreLogBuffer::CoreLogBuffer(QObject& owner, CoreStreamRegistry& registry, const Logger& logger)
    : owner_(&owner),
      registry_(registry),
      logger_(logger),
      subject_(ReplaySubject<Buffer>::create()) {}

void CoreLogBuffer::onRecord(const tvcore::LogMessage& record) {
    buffer_.push_back(toLogMessage(record));
    // Each call adds one record, so dropping one is enough: at 301 the oldest goes and 300 remain.
    if (buffer_.size() > static_cast<std::size_t>(limit)) {
        buffer_.erase(buffer_.begin());
    }
    subject_->add(buffer_);
    const LoggerLevel level = relogLevel(record.level());
    // A message "a\nb" gives two log lines; an empty message still gives one empty line.
    const QStringList lines = QString::fromStdString(record.message()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        logger_.log(level, line);
    }
}

QCoro::Task<void> CoreLogBuffer::listen(QString prefix, std::shared_ptr<const CoreClient> client,
                                        QString logLevel) {
    QPointer<QObject> owner(owner_);
    const QString key = prefix + QStringLiteral("LogListener");
    tvcore::LogRequest request;
    request.set_level(requestedLogLevel(logLevel));
    // The old stream is released before the new one opens, so that records do not arrive twice.
    // The owner may be destroyed during this wait; the local guard shows that without touching a
    // member.
    co_await registry_.release(key);
    if (!owner) {
        co_return;
    }
    auto stream = client->logListener(request);
    // Connect before the stream is moved into the registry, which leaves the local pointer empty.
    // With the owner as context, the connection ends when the owner is destroyed.
    QObject::connect(stream.get(), &LogMessageStream::item, owner_,
                     [this](const tvcore::LogMessage& record) { onRecord(record); });
    registry_.hold(key, std::move(stream));
    // The entry holds the client weakly, so remembering it does not keep a replaced client alive.
    listening_[key] = Listening{client, request.level()};
}

QCoro::Task<void> CoreLogBuffer::keepListening(QString prefix,
                                               std::shared_ptr<const CoreClient> client,
                                               QString logLevel) {
    const QString key = prefix + QStringLiteral("LogListener");
    const auto running = listening_.find(key);
    // An entry outlives its stream, so the registry must also confirm that the stream is open.
    // Clients are compared by identity, and levels after mapping: going from "fatal" to "panic"
    // causes no restart.
    if (running != listening_.end() && registry_.isOpen(key) &&
        running->second.client.lock() == client &&
        running->second.level == requestedLogLevel(logLevel)) {
        co_return;
    }
    co_await listen(std::move(prefix), std::move(client), std::move(logLevel));
}

}  // namespace velqor
