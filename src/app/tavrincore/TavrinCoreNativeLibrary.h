#pragma once

#include <QString>
#include <memory>

#include "tavrincore/TavrinCoreLibrary.h"

namespace velqor {

// The binding of the real core library, opened with dlopen by its bare file
// name (the RUNPATH of libApp finds it beside the executable). The library is
// never unloaded; its `setup` export is looked up on first use.
class TavrinCoreNativeLibrary : public TavrinCoreLibrary {
  public:
    static QString fileName();

    // Opens the library; throws CoreLibraryError with the loader's message
    // when it cannot. Logs the path at debug level on "TavrinCoreFFI".
    static std::shared_ptr<TavrinCoreNativeLibrary> open(const QString& path = fileName());

    // Every text goes to the library as a copy from the system allocator that
    // is not released afterwards (the core may keep it); the result text is
    // the core's and is not released either.
    QString setup(const SetupArguments& arguments) override;

  private:
    using SetupEntry = char* (*)(char*, char*, char*, int, char*, char*, long long, unsigned char);

    explicit TavrinCoreNativeLibrary(void* handle) : handle_(handle) {}

    void* handle_;
    SetupEntry entry_ = nullptr;
};

}  // namespace velqor
