#include "core/logger/FileLogPrinter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace velqor {

namespace {
void appendLine(QByteArray& out, const QString& text) {
    out += text.toUtf8();
    if (!out.endsWith('\n')) {
        out += '\n';
    }
}
}  // namespace

FileLogPrinter::FileLogPrinter(QString path) : path_(std::move(path)) {}

FileLogPrinter::~FileLogPrinter() {
    dispose();
}

QByteArray FileLogPrinter::format(const LogRecord& record) {
    QByteArray out;
    const auto initial = loggerLevelName(record.level).left(1);
    out += (record.timeOfDay() + QStringLiteral(" - [") + initial + QStringLiteral("] ") +
            record.loggerName + QStringLiteral(": ") + record.message)
               .toUtf8();
    out += '\n';
    if (record.error) {
        appendLine(out, record.error->text);
    }
    if (record.stackTrace) {
        appendLine(out, *record.stackTrace);
    }
    return out;
}

void FileLogPrinter::onLog(const LogRecord& record) {
    const auto bytes = format(record);
    std::lock_guard lock(mutex_);
    if (disposed_) {
        return;
    }
    if (!opened_) {
        opened_ = true;
        // Emptied on open; O_APPEND puts every write at the current end.
        fd_ = ::open(QFile::encodeName(path_).constData(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            ::fchmod(fd_, 0600);  // also a file an older version made readable by all
        }
    }
    if (fd_ < 0) {
        return;  // the file cannot be opened: records are dropped
    }
    const char* data = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const auto written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // a failed write drops the rest of this record
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void FileLogPrinter::dispose() {
    std::lock_guard lock(mutex_);
    disposed_ = true;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace velqor
