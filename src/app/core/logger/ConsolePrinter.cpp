/*
 * Formats a record as one line and hands it, then any stack trace, to a replaceable writer as
 * UTF-8 bytes.
 */
#include "core/logger/ConsolePrinter.h"

#include <cstdio>

namespace velqor {

namespace {
void writeToStdout(const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    // Flushing each write keeps lines from waiting in the stdio buffer, where an abrupt exit would
    // lose them.
    std::fflush(stdout);
}

QByteArray withLineEnd(const QString& text) {
    auto bytes = text.toUtf8();
    if (!bytes.endsWith('\n')) {
        bytes.append('\n');
    }
    return bytes;
}
}  // namespace

// Calling an empty std::function would throw, so standard output takes its place.
ConsolePrinter::ConsolePrinter(Writer writer)
    : writer_(writer ? std::move(writer) : Writer(writeToStdout)) {}

QString ConsolePrinter::formatLine(const LogRecord& record) {
    // Padding to ten characters aligns the logger names: "[INFO]" gains four spaces.
    const auto level =
        (QLatin1Char('[') + loggerLevelName(record.level).toUpper() + QLatin1Char(']'))
            .leftJustified(10, QLatin1Char(' '));
    return record.timeOfDay() + QLatin1Char(' ') + level + QStringLiteral(" [") +
           record.loggerName + QStringLiteral("] ") + record.message;
}

void ConsolePrinter::onLog(const LogRecord& record) {
    writer_(formatLine(record).toUtf8() + '\n');
    if (record.stackTrace) {
        writer_(withLineEnd(*record.stackTrace));
    }
}

}  // namespace velqor
