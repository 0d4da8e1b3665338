#pragma once

#include <QString>
#include <exception>

namespace velqor {

// The text form of a sign-in failure, as the log keeps it: a
// WorkerApiException's "WorkerApiException(<status>): <message>", a browser
// sign-in failure's message, an answer-format failure's text, else the
// error's own text. Plain text, never markup.
QString signInFailureText(const std::exception_ptr& failure);

// What the sign-in screens show of a failure, after "Sign-in failed: ": the
// service's own message for a WorkerApiException (its class name and status
// stay in the log; the text form when the message is empty), else the text
// form above.
QString signInFailureMessage(const std::exception_ptr& failure);

// The notice of a failed sign-in: "Sign-in failed: " and the message.
QString signInFailedNotice(const QString& message);

}  // namespace velqor
