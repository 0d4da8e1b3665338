// The appcast feed of the release check: any bytes as the feed, read item by
// item, each item's version compared as the update prompt compares it.
#include <cstdlib>

#include "FuzzInput.h"
#include "features/app_update/data/AppcastReader.h"
#include "features/app_update/model/SemanticVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velqor;
    const auto items = AppcastReader::read(fuzz::asBytes(data, size));
    if (static_cast<int>(items.size()) > AppcastReader::kMaxItems) {
        std::abort();
    }
    const auto current = SemanticVersion::parse(QStringLiteral("1.2.3"));
    for (const auto& item : items) {
        if (const auto version = SemanticVersion::parse(item.version)) {
            (void)(*version <=> *current);
            (void)version->toString();
        }
    }
    for (const char* os : {"linux", "macos", "windows", ""}) {
        const auto found = AppcastReader::itemFor(items, QString::fromLatin1(os));
        // The system's name is matched in any case.
        if (found && found->os.compare(QString::fromLatin1(os), Qt::CaseInsensitive) != 0) {
            std::abort();
        }
    }
    return 0;
}
