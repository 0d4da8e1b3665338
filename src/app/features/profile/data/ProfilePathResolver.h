#pragma once

#include <QString>

namespace velqor {

// Where profile configurations live: `<working directory>/configs`.
class ProfilePathResolver {
  public:
    explicit ProfilePathResolver(QString workingDir) : workingDir_(std::move(workingDir)) {}

    QString directory() const;
    // `<working directory>/configs/<id>.json`; the file need not exist.
    QString file(const QString& id) const;

  private:
    QString workingDir_;
};

}  // namespace velqor
