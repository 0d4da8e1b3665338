#pragma once

#include <QString>
#include <memory>
#include <tl/expected.hpp>

#include "platform/clipboard/Clipboard.h"

namespace velqor {

class ProviderContainer;

// The clipboard the platform registry publishes. Where there is none (no
// registry, or a registry without a clipboard) it is one that refuses every
// copy and holds no text, so callers never test for its absence.
std::shared_ptr<platform::Clipboard> platformClipboard(ProviderContainer& container);

// The plain text on the clipboard; empty when it holds none.
QString clipboardTextOrEmpty(ProviderContainer& container);

// Puts `text` on the clipboard; the refusal's text when it could not.
tl::expected<void, QString> setClipboardText(ProviderContainer& container, const QString& text);

}  // namespace velqor
