#include "core/platform/PlatformClipboard.h"

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/ProviderContainer.h"
#include "platform/clipboard/UnavailableClipboard.h"

namespace velqor {

std::shared_ptr<platform::Clipboard> platformClipboard(ProviderContainer& container) {
    auto clipboard = platformServiceOrNull<platform::Clipboard>(container);
    if (!clipboard) {
        clipboard = std::make_shared<platform::UnavailableClipboard>();
    }
    return clipboard;
}

QString clipboardTextOrEmpty(ProviderContainer& container) {
    // A clipboard without text and one holding an empty string look the same to the caller.
    return platformClipboard(container)->text().value_or(QString());
}

tl::expected<void, QString> setClipboardText(ProviderContainer& container, const QString& text) {
    return platformClipboard(container)->setText(text);
}

}  // namespace velqor
