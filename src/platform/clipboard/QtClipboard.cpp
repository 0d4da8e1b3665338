/*
 * Reads and writes plain text through the clipboard of QGuiApplication, looking it up anew on each
 * call and reporting when there is none.
 */
#include "platform/clipboard/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velqor::platform {

tl::expected<void, QString> QtClipboard::setText(const QString& text) {
    auto* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return tl::make_unexpected(QStringLiteral("no clipboard is available"));
    }
    clipboard->setText(text, QClipboard::Clipboard);
    return {};
}

std::optional<QString> QtClipboard::text() {
    auto* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return std::nullopt;
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    // Content without text, such as an image alone, gives none, just as an empty clipboard does.
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

}  // namespace velqor::platform
