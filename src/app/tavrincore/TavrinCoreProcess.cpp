/*
 * Builds the library binding and the secret lazily, each on its first request, and hands back the
 * stored one from then on.
 */
#include "tavrincore/TavrinCoreProcess.h"

#include "tavrincore/TavrinCoreNativeLibrary.h"
#include "utils/RandomPassword.h"

namespace velqor {

TavrinCoreProcess::TavrinCoreProcess(LibraryFactory makeLibrary)
    : makeLibrary_(std::move(makeLibrary)) {}

const std::shared_ptr<TavrinCoreProcess>& TavrinCoreProcess::shared() {
    // The static is initialised once, on the first call; the native library stays unopened until
    // library() runs the factory.
    static const auto process = std::make_shared<TavrinCoreProcess>(
        []() -> std::shared_ptr<TavrinCoreLibrary> { return TavrinCoreNativeLibrary::open(); });
    return process;
}

const QByteArray& TavrinCoreProcess::secret() {
    if (secret_.isEmpty()) {
        secret_ = RandomPassword::generate(secretLength);
    }
    return secret_;
}

std::shared_ptr<TavrinCoreLibrary> TavrinCoreProcess::library() {
    if (!library_) {
        library_ = makeLibrary_();
    }
    return library_;
}

}  // namespace velqor
