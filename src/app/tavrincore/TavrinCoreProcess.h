#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

#include "tavrincore/TavrinCoreLibrary.h"

namespace velqor {

// What exists once per process for the core: the secret handed to the
// library's `setup`, the library binding, and whether this process has set a
// core up itself. The application uses `shared()`; tests make their own with
// a fake library.
class TavrinCoreProcess {
  public:
    static constexpr int secretLength = 100;

    // Makes the library binding; throws when the library cannot be opened.
    using LibraryFactory = std::function<std::shared_ptr<TavrinCoreLibrary>()>;

    explicit TavrinCoreProcess(LibraryFactory makeLibrary);

    // The process's instance, bound to the native library by its bare name.
    static const std::shared_ptr<TavrinCoreProcess>& shared();

    // Made from the cryptographic source on first use, then kept unchanged.
    // It goes to the core as `setup`'s sixth argument and as the bearer of
    // every call of the core client, and nowhere else: never to a log, a
    // view, a file or a preference.
    const QByteArray& secret();

    // The binding, made on first use and kept; when making it fails the error
    // propagates and the next call tries again.
    std::shared_ptr<TavrinCoreLibrary> library();

    // Whether a core set up through this process's library has answered.
    // Only such a core is trusted with the options document and its secrets.
    bool hasSetUpCore() const { return setUpCore_; }
    void markCoreSetUp() { setUpCore_ = true; }

  private:
    LibraryFactory makeLibrary_;
    std::shared_ptr<TavrinCoreLibrary> library_;
    QByteArray secret_;
    bool setUpCore_ = false;
};

}  // namespace velqor
