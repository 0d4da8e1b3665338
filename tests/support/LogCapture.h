#pragma once

#include <QString>
#include <QStringList>

namespace velqor::testing {

// Captures what the process writes to standard output and standard error
// while it lives (the console log lines among it).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything captured so far.
    QString text() const;
    QStringList lines() const;
    // The captured lines that contain `part`.
    QStringList linesWith(const QString& part) const;

  private:
    int savedOut_ = -1;
    int savedErr_ = -1;
    int file_ = -1;
};

}  // namespace velqor::testing
