#pragma once

#include "platform/clipboard/Clipboard.h"

namespace velqor::platform {

// The clipboard of the running Qt application (X11 or Wayland selection
// "clipboard", not the primary selection).
class QtClipboard : public Clipboard {
  public:
    tl::expected<void, QString> setText(const QString& text) override;
    std::optional<QString> text() override;
};

}  // namespace velqor::platform
