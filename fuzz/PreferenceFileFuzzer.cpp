// The preference file as the store opens it: any bytes on disk.
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/preferences/JsonFilePreferenceStore.h"

using velqor::platform::JsonFilePreferenceStore;

namespace {

// The store's open() never suspends: the task has finished when it returns.
tl::expected<QStringList, QString> openNow(JsonFilePreferenceStore& store) {
    tl::expected<QStringList, QString> result = tl::unexpected(QStringLiteral("not run"));
    [](JsonFilePreferenceStore& s, tl::expected<QStringList, QString>& out) -> QCoro::Task<void> {
        out = co_await s.open();
    }(store, result);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    for (const auto& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile::remove(dir.filePath(name));
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::abort();
        }
        file.write(velqor::fuzz::asBytes(data, size));
    }
    JsonFilePreferenceStore store(path);
    if (!openNow(store)) {
        std::abort();  // a file that can be read always opens
    }
    for (const auto& key : store.keys()) {
        (void)store.get(key);
    }
    return 0;
}
