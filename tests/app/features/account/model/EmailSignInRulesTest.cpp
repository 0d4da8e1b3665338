/*
 * Exercises the text rules of e-mail sign-in: cleaning and judging a typed address, filtering and
 * judging a typed code, and wording the resend label and the notices. Address validity is asked of
 * the normalized text, but code validity of the raw text, so the field's text and the verdict can
 * differ for one input.
 */
#include <gtest/gtest.h>

#include "features/account/model/EmailSignInRules.h"

namespace velqor {
namespace {

TEST(EmailSignInRules, ReadTheTypedAddress) {
    struct Case {
        const char* typed;
        const char* normalized;
        bool valid;
    };
    // Normalizing trims and lower-cases but repairs nothing else: an inner space or a second @
    // stays and makes the address invalid. The part after the @ needs a dot with text behind it,
    // so "a@b" and "a@b." fail.
    const Case cases[] = {
        {"  User@Example.COM ", "user@example.com", true},
        {"a@b", "a@b", false},
        {"a@b.c", "a@b.c", true},
        {"a b@c.d", "a b@c.d", false},
        {"a@@b.c", "a@@b.c", false},
        {"@b.c", "@b.c", false},
        {"a@b.", "a@b.", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString normalized = EmailSignInRules::normalizedEmail(QString::fromUtf8(c.typed));
        EXPECT_EQ(normalized, QString::fromUtf8(c.normalized));
        EXPECT_EQ(EmailSignInRules::isValidEmail(normalized), c.valid);
    }
}

TEST(EmailSignInRules, ReadTheTypedCode) {
    struct Case {
        QString typed;
        QString kept;
        bool valid;
    };
    // Seven digits are cut to "123456" for the field, yet the typed text itself is not a valid
    // code. Outer spaces do no harm to either result.
    const Case cases[] = {
        {"123456", "123456", true},
        {"12345", "12345", false},
        {" 123456 ", "123456", true},
        {"1234567", "123456", false},
        {"12a4b6", "1246", false},
        {QStringLiteral("۱۲۳۴۵۶"), "123456", false},  // kept as 0-9 by the field
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(EmailSignInRules::codeFieldText(c.typed), c.kept);
        EXPECT_EQ(EmailSignInRules::isValidCode(c.typed), c.valid);
    }
    // Once the field has turned the Persian digits into 0-9, the same input passes.
    EXPECT_TRUE(
        EmailSignInRules::isValidCode(EmailSignInRules::codeFieldText(QStringLiteral("۱۲۳۴۵۶"))));
}

TEST(EmailSignInRules, TextsOfTheView) {
    EXPECT_EQ(EmailSignInRules::resendLabel(60), "Resend code in 60s");
    EXPECT_EQ(EmailSignInRules::resendLabel(1), "Resend code in 1s");
    EXPECT_EQ(EmailSignInRules::resendLabel(0), "Resend code");
    // Only an "Exception: " at the very start is removed, and only once.
    EXPECT_EQ(EmailSignInRules::noticeText("Exception: a Exception: b"), "a Exception: b");
    EXPECT_EQ(EmailSignInRules::noticeText("WorkerApiException(401): bad code"),
              "WorkerApiException(401): bad code");
    EXPECT_EQ(EmailSignInRules::noticeText("Enter the 6-digit code."), "Enter the 6-digit code.");
}

}  // namespace
}  // namespace velqor
