/*
 * Loads the core's shared library and calls its `setup` export through a plain C function pointer.
 * `open` must succeed first, as it supplies the handle; the export is looked up at the first
 * `setup` and kept.
 */
#include "tavrincore/TavrinCoreNativeLibrary.h"

#include <dlfcn.h>

#include <cstring>

#include "core/logger/Logger.h"
#include "tavrincore/CoreLibraryError.h"

namespace velqor {

namespace {

// Gives the C side a writable copy that outlives the temporary byte array; it ends at the first
// zero byte.
char* nativeCopy(const QByteArray& text) {
    return strdup(text.constData());
}

// Reading dlerror also clears it, so it is called once and its result kept.
std::string loaderError(const char* fallback) {
    const char* error = dlerror();
    return error != nullptr ? std::string(error) : std::string(fallback);
}

}  // namespace

QString TavrinCoreNativeLibrary::fileName() {
    return QStringLiteral("libtavrin-core.so");
}

std::shared_ptr<TavrinCoreNativeLibrary> TavrinCoreNativeLibrary::open(const QString& path) {
    Logger::named(QStringLiteral("TavrinCoreFFI"))
        .debug(QStringLiteral("tavrin-core native libs path: \"%1\"").arg(path));
    // Drops an older error, so that a failure below reports its own.
    dlerror();
    // RTLD_NOW makes missing symbols fail here and not in a later call.
    void* handle = dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw CoreLibraryError(loaderError("cannot open the core library"));
    }
    return std::shared_ptr<TavrinCoreNativeLibrary>(new TavrinCoreNativeLibrary(handle));
}

QString TavrinCoreNativeLibrary::setup(const SetupArguments& arguments) {
    if (entry_ == nullptr) {
        dlerror();
        void* symbol = dlsym(handle_, "setup");
        if (symbol == nullptr) {
            throw CoreLibraryError(loaderError("the core library has no export \"setup\""));
        }
        // A failed lookup leaves this null, so the next call tries again.
        entry_ = reinterpret_cast<SetupEntry>(symbol);
    }
    char* result =
        entry_(nativeCopy(arguments.baseDir.toUtf8()), nativeCopy(arguments.workingDir.toUtf8()),
               nativeCopy(arguments.tempDir.toUtf8()), arguments.mode,
               nativeCopy(arguments.listenAddress.toUtf8()), nativeCopy(arguments.secret),
               arguments.reserved, arguments.debug ? 1 : 0);
    // A null result and an empty text both mean success.
    return result == nullptr ? QString() : QString::fromUtf8(result);
}

}  // namespace velqor
