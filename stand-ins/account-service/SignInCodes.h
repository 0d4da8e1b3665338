#pragma once

#include <QHash>
#include <QString>
#include <chrono>
#include <functional>

namespace velqor::accountservice {

// The e-mailed sign-in codes waiting to be used: six digits from the
// system's cryptographic random source, one per address (a new request
// replaces the earlier code). A code works once, within ten minutes of its
// request; five wrong tries use it up, so that a million codes cannot be
// tried against it.
class SignInCodes {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::minutes lifetime{10};
    static constexpr int maxWrongTries = 5;
    // Addresses with a code waiting, at most; the oldest make room.
    static constexpr qsizetype maxWaiting = 1000;

    explicit SignInCodes(Clock clock = &std::chrono::steady_clock::now);

    // A new code for `email`.
    QString issue(const QString& email);
    // Whether `code` is the waiting, fresh code for `email`; a right code is
    // used up, a wrong one counts as a try.
    bool redeem(const QString& email, const QString& code);

  private:
    struct Waiting {
        QString code;
        std::chrono::steady_clock::time_point issued;
        int wrongTries = 0;
    };

    void dropExpired();

    Clock clock_;
    QHash<QString, Waiting> waiting_;
};

}  // namespace velqor::accountservice
