/*
 * Keeps one sign-in code per address key in memory, so a restart forgets them all. Both issue()
 * and redeem() drop expired entries first, which is why no timer is needed and a found entry is
 * always fresh.
 */
#include "SignInCodes.h"

#include <QRandomGenerator>

#include "EmailAddress.h"

namespace velqor::accountservice {

namespace {

// Compares in a time that does not depend on where the texts differ.
bool sameCode(const QString& a, const QString& b) {
    // Returning early here reveals only the length, which is the same six digits for each issued
    // code.
    if (a.size() != b.size()) {
        return false;
    }
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= a[i].unicode() ^ b[i].unicode();
    }
    return difference == 0;
}

}  // namespace

SignInCodes::SignInCodes(Clock clock) : clock_(std::move(clock)) {}

QString SignInCodes::issue(const QString& email) {
    dropExpired();
    const QString key = EmailAddress::key(email);
    // Only a new address can push another out; asking again for a waiting one replaces its entry
    // in place.
    if (!waiting_.contains(key) && waiting_.size() >= maxWaiting) {
        auto oldest = waiting_.begin();
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->issued < oldest->issued) {
                oldest = it;
            }
        }
        waiting_.erase(oldest);
    }
    // The bound is exclusive, giving 0 to 999999; 42 is padded to "000042".
    const quint32 number = QRandomGenerator::system()->bounded(1000000U);
    const QString code = QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
    waiting_.insert(key, Waiting{code, clock_(), 0});
    return code;
}

bool SignInCodes::redeem(const QString& email, const QString& code) {
    dropExpired();
    const auto it = waiting_.find(EmailAddress::key(email));
    if (it == waiting_.end()) {
        return false;
    }
    if (sameCode(it->code, code)) {
        waiting_.erase(it);
        return true;
    }
    // Counted before comparing, so the fifth wrong try removes the code.
    if (++it->wrongTries >= maxWrongTries) {
        waiting_.erase(it);
    }
    return false;
}

void SignInCodes::dropExpired() {
    const auto now = clock_();
    waiting_.removeIf([&](const auto& entry) { return now - entry.value().issued > lifetime; });
}

}  // namespace velqor::accountservice
