#pragma once

#include <QByteArray>
#include <QString>

namespace velqor {

// The loaded core library as the bridge uses it: its one export `setup`.
// The native binding opens the real library; tests put a fake in its place.
class TavrinCoreLibrary {
  public:
    struct SetupArguments {
        QString baseDir;
        QString workingDir;
        QString tempDir;
        int mode = 3;
        QString listenAddress;
        // The per-process secret. Passed on to the core only; never logged.
        QByteArray secret;
        long long reserved = 0;
        bool debug = false;
    };

    virtual ~TavrinCoreLibrary() = default;

    // Calls `setup`; "" on success, otherwise the core's error text. Blocks
    // until the library returns. Throws CoreLibraryError when the export
    // cannot be found.
    virtual QString setup(const SetupArguments& arguments) = 0;
};

}  // namespace velqor
