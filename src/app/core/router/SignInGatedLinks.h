#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "core/async/Stream.h"

namespace velqor {

// Holds the links from outside until the sign-in state has its first value,
// then hands them to `links` in order, and every later one at once. The
// redirect drops a link taken while the sign-in state is still loading, so a
// link that came with the start (the command line, or a hand-off before the
// first keychain read ended) would otherwise be lost. At most `maxHeld` wait;
// a newer link pushes out the oldest.
class SignInGatedLinks {
  public:
    static constexpr int maxHeld = 16;

    explicit SignInGatedLinks(StreamPtr<QString> links);

    void add(const QString& link);
    // The sign-in state has a value: the held links follow from the event
    // loop (not inside this call, which comes from a holder's change).
    // Later calls do nothing.
    void open();
    bool isOpen() const { return open_; }

  private:
    std::weak_ptr<Stream<QString>> links_;
    QStringList held_;
    bool open_ = false;
};

}  // namespace velqor
