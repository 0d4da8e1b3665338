#pragma once

#include <QString>
#include <chrono>

namespace velqor::platform {

// The sending side of the single-instance hand-off, run by a start of the
// application before anything else: it gives the running instance one line
// (a link, or empty text to ask for the window).
class HandOffClient {
  public:
    enum class Result {
        // An instance runs and took the line.
        delivered,
        // An instance runs but the line could not be handed over.
        failed,
        // Nothing listens: this start is the only instance.
        noInstance,
    };

    // Connects to `socketPath` and writes the line for `text` (a text that
    // cannot travel as one line is replaced by empty text).
    static Result send(const QString& socketPath, const QString& text,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(1000));
};

}  // namespace velqor::platform
