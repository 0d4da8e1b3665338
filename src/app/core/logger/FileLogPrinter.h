#pragma once

#include <QString>
#include <mutex>

#include "core/logger/LogPrinter.h"

namespace velqor {

// Writes records to one file (`app.log`):
//   "07:15:27.123 - [I] bootstrap: initializing [app info]"
// followed, when present, by the error's text and then the stack trace, each on
// its own lines.
//
// The file is opened at the first record, emptied, in append mode (O_APPEND),
// and stays open. Every line goes to the file's current end, so when someone
// empties the file while it is open (the log repository does, at start-up) the
// next line starts the file: no gap, no filler bytes.
class FileLogPrinter : public LogPrinter {
  public:
    explicit FileLogPrinter(QString path);
    ~FileLogPrinter() override;
    FileLogPrinter(const FileLogPrinter&) = delete;
    FileLogPrinter& operator=(const FileLogPrinter&) = delete;

    const QString& path() const { return path_; }

    void onLog(const LogRecord& record) override;

    // Closes the file; later records are dropped.
    void dispose();

    // The text a record adds to the file, line ends included.
    static QByteArray format(const LogRecord& record);

  private:
    QString path_;
    std::mutex mutex_;
    int fd_ = -1;
    bool opened_ = false;
    bool disposed_ = false;
};

}  // namespace velqor
