#pragma once

#include "platform/clipboard/Clipboard.h"

namespace velqor::platform {

// Stands in where no clipboard service is registered: refuses to copy and
// holds no text.
class UnavailableClipboard : public Clipboard {
  public:
    tl::expected<void, QString> setText(const QString&) override {
        return tl::make_unexpected(QStringLiteral("no platform service for the clipboard"));
    }
    std::optional<QString> text() override { return std::nullopt; }
};

}  // namespace velqor::platform
