#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace velqor::accountservice {

// v2ray running the local servers as a child of this process: its
// configuration goes in on standard input, each line it prints goes to
// `print` as "local server: <line>", and it ends with this object or, should
// this process be killed, with it (the parent-death signal).
class LocalServerProcess {
  public:
    using Print = std::function<void(const QString& line)>;

    explicit LocalServerProcess(Print print);
    ~LocalServerProcess();
    LocalServerProcess(const LocalServerProcess&) = delete;
    LocalServerProcess& operator=(const LocalServerProcess&) = delete;

    // Starts `program` and waits, at most `limitMs`, until each of `ports`
    // on 127.0.0.1 accepts a connection. The error carries what v2ray said.
    tl::expected<void, QString> start(const QString& program,
                                      const nlohmann::ordered_json& configuration,
                                      const QList<quint16>& ports, int limitMs = 10000);

    qint64 processId() const { return process_.processId(); }
    void stop();

  private:
    void forwardOutput();

    Print print_;
    QProcess process_;
    QByteArray pending_;
    QStringList said_;
    bool stopping_ = false;
};

}  // namespace velqor::accountservice
