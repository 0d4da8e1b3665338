/*
 * Holds the text handling of the e-mailed-code sign-in as functions without shared mutable state.
 * An address is meant to be normalised first and then checked, since the address check does not
 * trim; the code check trims for itself.
 */
#include "features/account/model/EmailSignInRules.h"

#include <QRegularExpression>

namespace velqor {

const QString& EmailSignInRules::invalidEmailText() {
    static const QString text = QStringLiteral("Please enter a valid email address.");
    return text;
}

const QString& EmailSignInRules::invalidCodeText() {
    static const QString text = QStringLiteral("Enter the 6-digit code.");
    return text;
}

const QString& EmailSignInRules::codeSentText() {
    static const QString text = QStringLiteral("Code sent. Check your inbox (and spam).");
    return text;
}

QString EmailSignInRules::normalizedEmail(const QString& typed) {
    return typed.trimmed().toLower();
}

bool EmailSignInRules::isValidEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(email).hasMatch();
}

bool EmailSignInRules::isValidCode(const QString& typed) {
    // Only ASCII digits match; codeFieldText is what turns digits of other scripts into these.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{6}$"));
    return pattern.match(typed.trimmed()).hasMatch();
}

QString EmailSignInRules::codeFieldText(const QString& typed) {
    QString digits;
    for (const QChar c : typed) {
        // Counts kept digits, not typed characters, so "12-34 5678" gives "123456".
        if (digits.size() >= codeLength) {
            break;
        }
        if (c.category() == QChar::Number_DecimalDigit) {
            digits.append(QChar(u'0' + c.digitValue()));
        }
    }
    return digits;
}

QString EmailSignInRules::resendLabel(int cooldownSeconds) {
    return cooldownSeconds > 0 ? QStringLiteral("Resend code in %1s").arg(cooldownSeconds)
                               : QStringLiteral("Resend code");
}

QString EmailSignInRules::noticeText(const QString& failureText) {
    static const QString prefix = QStringLiteral("Exception: ");
    QString text = failureText;
    // The prefix is found anywhere in the text, not just at its start. "WorkerApiException(401):
    // x" stays whole, as a bracket and not a colon follows the word there.
    const auto at = text.indexOf(prefix);
    if (at >= 0) {
        text.remove(at, prefix.size());
    }
    return text;
}

}  // namespace velqor
