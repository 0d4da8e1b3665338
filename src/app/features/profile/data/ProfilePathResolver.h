#pragma once

#include <QString>

namespace velqor {

// Where profile configurations live: `<working directory>/configs`. Pure
// path computations: nothing here checks or touches the disk.
class ProfilePathResolver {
  public:
    explicit ProfilePathResolver(QString workingDir) : workingDir_(std::move(workingDir)) {}

    QString directory() const;
    // `<working directory>/configs/<id>.json`; the file need not exist.
    QString file(const QString& id) const;
    // A work file `<working directory>/configs/<id>.<uuid>.tmp.json` with a
    // fresh version-4 UUID at each call, so two calls never name the same
    // file. Touches nothing on disk.
    QString tempFile(const QString& id) const;

  private:
    QString workingDir_;
};

}  // namespace velqor
