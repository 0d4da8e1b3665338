#pragma once

#include <QString>

namespace velqor {

// The rules of the e-mailed-code sign-in: how the typed address and code
// are read, what the notices say and how the resend button reads.
class EmailSignInRules {
  public:
    // Seconds before a code can be asked for again.
    static constexpr int resendCooldownSeconds = 60;
    static constexpr int codeLength = 6;

    static const QString& invalidEmailText();
    static const QString& invalidCodeText();
    static const QString& codeSentText();

    // The typed address trimmed and lower-cased.
    static QString normalizedEmail(const QString& typed);
    // Something@something.something without spaces or a second "@".
    static bool isValidEmail(const QString& email);
    // Exactly six digits once trimmed.
    static bool isValidCode(const QString& typed);
    // What the code field keeps of a typed text: its digits (other scripts'
    // decimal digits as 0-9), at most six.
    static QString codeFieldText(const QString& typed);
    // "Resend code" at 0, else "Resend code in <seconds>s".
    static QString resendLabel(int cooldownSeconds);
    // A failure's text form as the e-mail view shows it: its first
    // "Exception: " removed.
    static QString noticeText(const QString& failureText);
};

}  // namespace velqor
