#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velqor::platform {

// The one line a later start of the application hands to the running one:
// UTF-8 text ended by "\n", at most `maxBytes` bytes with its end. Empty text
// asks for the window; any other text is a link.
class HandOffLine {
  public:
    static constexpr qsizetype maxBytes = 8 * 1024;

    enum class State { incomplete, complete, rejected };

    // Takes the bytes as they arrive. Once the line is complete or rejected,
    // further bytes change nothing.
    State append(const QByteArray& bytes);
    State state() const { return state_; }
    // The line's text (without its end) once complete.
    const QString& text() const { return text_; }

    // What a sender writes for `text`: none when the text cannot travel as
    // one line (a line break inside, or too long).
    static std::optional<QByteArray> encode(const QString& text);

  private:
    void finish(QByteArray line);

    QByteArray buffer_;
    QString text_;
    State state_ = State::incomplete;
};

}  // namespace velqor::platform
