#pragma once

#include <QString>
#include <optional>
#include <tl/expected.hpp>

namespace velqor::platform {

// The system clipboard, plain text only.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts `text` on the clipboard; the platform's error text when it refused.
    virtual tl::expected<void, QString> setText(const QString& text) = 0;
    // The plain text on the clipboard; none when it holds no text.
    virtual std::optional<QString> text() = 0;
};

}  // namespace velqor::platform
