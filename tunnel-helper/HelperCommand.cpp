/*
 * Converts a helper command between three texts: the command line, the request line sent over the
 * control socket and the line for the record. A control command goes through `parse` and
 * `requestLine` on the sending side, then through `fromRequestLine` in the running helper, which
 * checks every value again. Both readers share the same port, boolean and stack checks, so they
 * accept the same values. A `run` command has no request form and stays in the process that parsed
 * it.
 */
#include "HelperCommand.h"

#include <QDir>

namespace velqor::helper {

namespace {

// The stack names hold no blanks, which lets the request line use a blank as its separator.
const QStringList kStacks = {QStringLiteral("mixed"), QStringLiteral("system"),
                             QStringLiteral("gvisor")};

// Port 0 is refused along with text that is no number, so a set result lies in 1 to 65535.
std::optional<int> portFrom(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// Only these exact words count. "True" or "1" gives nothing, so a misspelt value is refused and
// does not pass as false.
std::optional<bool> boolFrom(const QString& text) {
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

// Lets a caller set the reason and return the empty result in one statement; a null `error` drops
// the text.
std::optional<HelperCommand> fail(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
    return std::nullopt;
}

}  // namespace

std::optional<HelperCommand> HelperCommand::parse(const QStringList& arguments, QString* error) {
    QStringList rest = arguments;
    QString dataDirectory;
    // The option is recognised only in front of the sub-command, and only `run` keeps its value.
    if (rest.size() >= 2 && rest[0] == QLatin1String("-D")) {
        dataDirectory = rest[1];
        rest = rest.mid(2);
    }
    if (rest.size() < 2 || rest[0] != QLatin1String("tunnel")) {
        return fail(error,
                    QStringLiteral("expected: [-D <dir>] tunnel <run|activate|deactivate|exit>"));
    }
    const QString sub = rest[1];
    rest = rest.mid(2);
    HelperCommand command;
    if (sub == QLatin1String("run")) {
        if (dataDirectory.isEmpty() || !QDir::isAbsolutePath(dataDirectory)) {
            return fail(error, QStringLiteral("tunnel run needs -D <absolute dir>"));
        }
        bool ok = false;
        // A wrong option and an unreadable number both leave `ok` false, so one test below covers
        // them. Zero and negative numbers name no single process and are refused too.
        const qint64 pid = rest.size() == 2 && rest[0] == QLatin1String("--watch-pid")
                               ? rest[1].toLongLong(&ok)
                               : 0;
        if (!ok || pid <= 0) {
            return fail(error, QStringLiteral("expected: tunnel run --watch-pid <pid>"));
        }
        command.kind = Kind::run;
        command.dataDirectory = dataDirectory;
        command.watchPid = pid;
        return command;
    }
    if (sub == QLatin1String("activate")) {
        const QString strictPrefix = QStringLiteral("--strict-route=");
        std::optional<int> port;
        std::optional<bool> strict;
        // The options must come in exactly this order. "--strict-route=true" counts as one word,
        // which makes five in all.
        if (rest.size() == 5 && rest[0] == QLatin1String("--port") &&
            rest[2] == QLatin1String("--stack") && rest[4].startsWith(strictPrefix)) {
            port = portFrom(rest[1]);
            strict = boolFrom(rest[4].mid(strictPrefix.size()));
        }
        // Both optionals are set only when the five-word form matched, so rest[3] exists once this
        // test is passed.
        if (!port || !strict || !kStacks.contains(rest.value(3))) {
            return fail(error, QStringLiteral("expected: tunnel activate --port <1-65535> --stack "
                                              "<mixed|system|gvisor> --strict-route=<true|false>"));
        }
        command.kind = Kind::activate;
        command.port = *port;
        command.stack = rest[3];
        command.strictRoute = *strict;
        return command;
    }
    if ((sub == QLatin1String("deactivate") || sub == QLatin1String("exit")) && rest.isEmpty()) {
        command.kind = sub == QLatin1String("exit") ? Kind::exit : Kind::deactivate;
        return command;
    }
    return fail(error, QStringLiteral("unknown command: tunnel %1").arg(sub));
}

// Port 1080 with stack "mixed" and strict routing gives "activate 1080 mixed true". For `run` the
// result is empty.
QString HelperCommand::requestLine() const {
    switch (kind) {
        case Kind::activate:
            return QStringLiteral("activate %1 %2 %3")
                .arg(port)
                .arg(stack, strictRoute ? QStringLiteral("true") : QStringLiteral("false"));
        case Kind::deactivate:
            return QStringLiteral("deactivate");
        case Kind::exit:
            return QStringLiteral("exit");
        case Kind::run:
            break;
    }
    return {};
}

// The line comes from another process, so nothing is taken over from the sender's own parsing.
std::optional<HelperCommand> HelperCommand::fromRequestLine(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '));
    HelperCommand command;
    // The whole list is compared, so an extra word, as in "deactivate now", makes the request
    // unknown.
    if (words == QStringList{QStringLiteral("deactivate")}) {
        command.kind = Kind::deactivate;
        return command;
    }
    if (words == QStringList{QStringLiteral("exit")}) {
        command.kind = Kind::exit;
        return command;
    }
    // Two blanks in a row produce an empty word and break the count of four, so the separator must
    // be a single blank.
    if (words.size() != 4 || words[0] != QLatin1String("activate")) {
        return std::nullopt;
    }
    const auto port = portFrom(words[1]);
    const auto strict = boolFrom(words[3]);
    if (!port || !strict || !kStacks.contains(words[2])) {
        return std::nullopt;
    }
    command.kind = Kind::activate;
    command.port = *port;
    command.stack = words[2];
    command.strictRoute = *strict;
    return command;
}

// Written in command-line form, unlike the request line, so the record shows option names beside
// the values.
QString HelperCommand::describe() const {
    switch (kind) {
        case Kind::run:
            return QStringLiteral("tunnel run -D ") + dataDirectory +
                   QStringLiteral(" --watch-pid ") + QString::number(watchPid);
        case Kind::activate:
            return QStringLiteral("tunnel activate --port %1 --stack %2 --strict-route=%3")
                .arg(port)
                .arg(stack, strictRoute ? QStringLiteral("true") : QStringLiteral("false"));
        case Kind::deactivate:
            return QStringLiteral("tunnel deactivate");
        case Kind::exit:
            return QStringLiteral("tunnel exit");
    }
    return {};
}

}  // namespace velqor::helper
