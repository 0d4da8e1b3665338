#include "core/analytics/ReportEvent.h"

#include <QStringList>
#include <cstdio>
#include <ctime>

namespace velqor {

namespace {
const char* errorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::failure:
            return "failure";
        case ErrorKind::http:
            return "http";
        case ErrorKind::socket:
            return "socket";
        case ErrorKind::tls:
            return "tls";
        case ErrorKind::grpc:
            return "grpc";
        case ErrorKind::accountApi:
            return "accountApi";
        case ErrorKind::timeout:
            return "timeout";
        case ErrorKind::other:
            break;
    }
    return "other";
}
}  // namespace

std::string ReportEvent::utcText(std::chrono::sys_time<std::chrono::microseconds> time) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto micros = (time - seconds).count();
    const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // Room for any values of the fields, not only those of a real date: the
    // compiler checks the widest (-Wformat-truncation).
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<long long>(micros));
    return text;
}

nlohmann::ordered_json ReportEvent::stackTraceJson(const QString& stackTrace) {
    auto frames = nlohmann::ordered_json::array();
    const auto lines = stackTrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const auto line = it->trimmed();
        if (!line.isEmpty()) {
            frames.push_back({{"function", line.toStdString()}});
        }
    }
    return {{"frames", std::move(frames)}};
}

nlohmann::ordered_json ReportEvent::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["timestamp"] = utcText(timestamp);
    json["platform"] = "native";
    if (level) {
        json["level"] = reportLevelName(*level).toStdString();
    }
    json["logger"] = logger.toStdString();
    json["message"] = {{"formatted", message.toStdString()}};
    const QString trace =
        !stackTrace.isEmpty() ? stackTrace : (throwable ? throwable->stackTrace : QString());
    if (throwable) {
        nlohmann::ordered_json value = {{"type", errorKindName(throwable->kind)},
                                        {"value", throwable->text.toStdString()}};
        if (!trace.isEmpty()) {
            value["stacktrace"] = stackTraceJson(trace);
        }
        json["exception"] = {{"values", nlohmann::ordered_json::array({std::move(value)})}};
    } else if (!trace.isEmpty()) {
        json["stacktrace"] = stackTraceJson(trace);
    }
    json["extra"] = extra;
    if (user) {
        json["user"] = user->toJson();
    }
    return json;
}

}  // namespace velqor
