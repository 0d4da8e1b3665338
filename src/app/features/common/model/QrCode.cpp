/*
 * Turns text into a grid of dark and light modules with libqrencode, copying the library's result
 * so that the returned object owns its data.
 */
#include "features/common/model/QrCode.h"

#include <qrencode.h>

#include <memory>

namespace velqor {

std::optional<QrCode> QrCode::encode(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        return std::nullopt;
    }
    QrCode result;
    result.size_ = code->width;
    result.modules_.resize(static_cast<std::size_t>(code->width * code->width));
    // The lowest bit of each byte is the module's colour; libqrencode uses the higher bits for the
    // module's role, so they are masked off.
    for (int i = 0; i < code->width * code->width; ++i) {
        result.modules_[static_cast<std::size_t>(i)] = (code->data[i] & 1) != 0;
    }
    return result;
}

}  // namespace velqor
