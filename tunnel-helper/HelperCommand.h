#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velqor::helper {

// One invocation of the helper, read from its command line:
//   -D <dir> tunnel run --watch-pid <pid>
//   tunnel activate --port <port> --stack <mixed|system|gvisor> --strict-route=<true|false>
//   tunnel deactivate
//   tunnel exit
// The control sub-commands travel to the running helper as one request line.
struct HelperCommand {
    enum class Kind { run, activate, deactivate, exit };

    Kind kind = Kind::run;
    QString dataDirectory;  // run
    qint64 watchPid = 0;    // run
    int port = 0;           // activate
    QString stack;          // activate
    bool strictRoute = false;

    // Reads the arguments after the program name; nothing (and `error` set)
    // for a command line the helper does not know.
    static std::optional<HelperCommand> parse(const QStringList& arguments, QString* error);

    // The control request, one line without its line break, and back.
    QString requestLine() const;
    static std::optional<HelperCommand> fromRequestLine(const QString& line);

    // How the command is written in the helper's record.
    QString describe() const;
};

}  // namespace velqor::helper
