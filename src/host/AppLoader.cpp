/*
 * Loads the application library at run time, resolves its entry symbol and hands control to it
 * together with the host's context.
 */
#include "host/AppLoader.h"

#include <QDir>
#include <QLibrary>

#include "platform/host/HostContext.h"

namespace velqor::host {

int loadAndRunApp(const QString& directory, platform::HostContext& context, QString& error) {
    // The library stays loaded for the life of the process.
    auto* library =
        new QLibrary(QDir(directory).filePath(QString::fromLatin1(platform::kAppLibraryName)));
    // Makes the library's symbols available to libraries that are loaded after it.
    library->setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!library->load()) {
        error = library->errorString();
        return -1;
    }
    auto entry =
        reinterpret_cast<platform::AppEntryPoint>(library->resolve(platform::kAppEntrySymbol));
    if (!entry) {
        error = library->errorString();
        return -1;
    }
    // error is left untouched from here on, so it tells a failed load from an entry that itself
    // returns -1.
    return entry(&context);
}

}  // namespace velqor::host
