// The per-app proxy backup: the document (clipboard) and the file around it.
#include "FuzzInput.h"
#include "features/per_app_proxy/model/PerAppProxyBackupJson.h"

using velqor::PerAppProxyBackupJson;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)PerAppProxyBackupJson::decode(velqor::fuzz::asQString(data, size));
    if (const auto document =
            PerAppProxyBackupJson::fromFileBytes(velqor::fuzz::asBytes(data, size))) {
        if (const auto backup = PerAppProxyBackupJson::decode(*document)) {
            (void)PerAppProxyBackupJson::encode(*backup);
        }
    }
    return 0;
}
