#pragma once

#include <QString>
#include <optional>

#include "platform/clipboard/Clipboard.h"

namespace velqor::testing {

// An in-memory clipboard; `refusal` makes every write fail with that text.
class FakeClipboard : public platform::Clipboard {
  public:
    tl::expected<void, QString> setText(const QString& text) override {
        if (refusal) {
            return tl::make_unexpected(*refusal);
        }
        content = text;
        return {};
    }
    std::optional<QString> text() override { return content; }

    std::optional<QString> content;
    std::optional<QString> refusal;
};

}  // namespace velqor::testing
