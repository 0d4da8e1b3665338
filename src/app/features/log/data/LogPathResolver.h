#pragma once

#include <QString>

namespace velqor {

// Names the two log files of the working directory; touches no disk.
class LogPathResolver {
  public:
    explicit LogPathResolver(QString workingDir) : workingDir_(std::move(workingDir)) {}

    const QString& workingDir() const { return workingDir_; }
    // <working directory>/app.log: the application's own log.
    QString appFile() const;
    // <working directory>/box.log: written by the core.
    QString coreFile() const;

  private:
    QString workingDir_;
};

}  // namespace velqor
