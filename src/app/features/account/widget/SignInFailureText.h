#pragma once

#include <QString>
#include <exception>

namespace velqor {

// The text form of a sign-in failure, as the sign-in screens show it: a
// WorkerApiException's "WorkerApiException(<status>): <message>", a browser
// sign-in failure's message, an answer-format failure's text, else the
// error's own text. Plain text, never markup.
QString signInFailureText(const std::exception_ptr& failure);

}  // namespace velqor
