/*
 * Points descriptors 1 and 2 of the process at one temporary file, so output written past stdio is
 * caught too. The constructor saves the old descriptors before swapping in the file, text() reads
 * the file from its start, and the destructor puts the saved descriptors back. lines() and
 * linesWith() are built on text().
 */
#include "support/LogCapture.h"

#include <unistd.h>
#include <cstdio>

#include <gtest/gtest.h>
#include <QDir>

namespace velqor::testing {

LogCapture::LogCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    auto pattern = (QDir::tempPath() + QStringLiteral("/log-capture-XXXXXX")).toLocal8Bit();
    file_ = mkstemp(pattern.data());
    if (file_ < 0) {
        return;
    }
    // The name goes at once; the file itself lives until its last descriptor is closed.
    unlink(pattern.constData());
    savedOut_ = dup(STDOUT_FILENO);
    savedErr_ = dup(STDERR_FILENO);
    dup2(file_, STDOUT_FILENO);
    dup2(file_, STDERR_FILENO);
}

LogCapture::~LogCapture() {
    // A failure reported while capturing would be lost with the capture:
    // hand everything back then.
    const auto captured = ::testing::Test::HasFailure() ? text() : QString();
    // Flushed while still redirected, or buffered text would come out on the restored output.
    std::fflush(stdout);
    std::fflush(stderr);
    if (savedOut_ >= 0) {
        dup2(savedOut_, STDOUT_FILENO);
        close(savedOut_);
    }
    if (savedErr_ >= 0) {
        dup2(savedErr_, STDERR_FILENO);
        close(savedErr_);
    }
    if (file_ >= 0) {
        close(file_);
    }
    if (!captured.isEmpty()) {
        std::fputs(captured.toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
}

QString LogCapture::text() const {
    std::fflush(stdout);
    std::fflush(stderr);
    if (file_ < 0) {
        return {};
    }
    QByteArray bytes;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // pread leaves the file offset alone, which the redirected descriptors share; moving it
        // would change where the next output lands.
        const auto n = pread(file_, buffer, sizeof buffer, offset);
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, n);
        offset += n;
    }
    return QString::fromUtf8(bytes);
}

QStringList LogCapture::lines() const {
    return text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList LogCapture::linesWith(const QString& part) const {
    QStringList found;
    for (const auto& line : lines()) {
        if (line.contains(part)) {
            found.append(line);
        }
    }
    return found;
}

}  // namespace velqor::testing
