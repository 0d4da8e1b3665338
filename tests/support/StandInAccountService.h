#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace velqor::testing {

// The account service's stand-in (velqor-account-service beside the test
// executable) run as its own process on 127.0.0.1 at a port it picks
// itself, read back from its console. Its console lines are kept, so a test
// can read the sign-in code as a person would.
//
//   StandInAccountService service(dir.filePath("data"), dir.filePath("hooks.json"));
//   ASSERT_TRUE(service.start()) << service.errorOutput();
//   co_await api.requestEmailOtp(email);
//   auto code = service.takeCode(email);
class StandInAccountService {
  public:
    // `hooksFile` empty: none.
    explicit StandInAccountService(QString dataDirectory, QString hooksFile = {});
    ~StandInAccountService();
    StandInAccountService(const StandInAccountService&) = delete;
    StandInAccountService& operator=(const StandInAccountService&) = delete;

    static QString executable();

    // Starts it and waits until it listens; false when it ended instead or
    // did not come up in time. A stopped service starts again on a new port.
    bool start(int timeoutMs = 10000);
    // Ends it and waits for its end.
    void stop();
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>".
    QUrl baseAddress() const;

    // The code of the next "sign-in code for <email>: <code>" line not taken
    // yet, once it appears.
    std::optional<QString> takeCode(const QString& email, int timeoutMs = 5000);

    // Console lines so far, of this run and the earlier ones.
    QStringList outputLines();
    QString errorOutput();

    // Replaces the hooks file whole (the service reads it on each request).
    bool writeHooks(const QByteArray& json) const;

  private:
    void collect();

    QString dataDirectory_;
    QString hooksFile_;
    QProcess process_;
    QByteArray pending_;
    QStringList lines_;
    QString errors_;
    qsizetype taken_ = 0;
    quint16 port_ = 0;
};

}  // namespace velqor::testing
