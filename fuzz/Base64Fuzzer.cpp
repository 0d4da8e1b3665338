// Base64 text of subscriptions, decoded leniently: as text, and as the UTF-8
// bytes of a body, which must come to the same.
#include <cstdlib>

#include "FuzzInput.h"
#include "utils/SafeDecodeBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = velqor::fuzz::asBytes(data, size);
    const QString text = velqor::safeDecodeBase64(velqor::fuzz::asQString(data, size));
    if (QByteArrayView(bytes).isValidUtf8()) {
        // The body reader drops one byte order mark from the bytes, as the
        // text of them drops it; both come to the same bytes (the text form
        // keeps a mark that the decoded bytes start with).
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        const QByteArray fromBytes = velqor::safeDecodeBase64Utf8(body);
        const QString fromText = velqor::safeDecodeBase64(QString::fromUtf8(bytes));
        if (fromBytes != fromText.toUtf8()) {
            std::abort();
        }
    }
    (void)text;
    return 0;
}
