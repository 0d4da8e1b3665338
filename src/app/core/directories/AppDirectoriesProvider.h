#pragma once

#include <QCoro/QCoroTask>

#include "core/directories/AppDirectories.h"
#include "core/directories/Directories.h"
#include "core/error/AnyErrorException.h"
#include "core/state/FutureProvider.h"

namespace velqor {

// The application's directories (the base directory created when missing). A
// failed lookup or creation is the holder's error.
inline const FutureProvider<Directories> appDirectoriesProvider{
    "appDirectoriesProvider", [](Ref) -> QCoro::Task<Directories> {
        auto directories = AppDirectories::load();
        if (!directories) {
            throw AnyErrorException(directories.error());
        }
        co_return *directories;
    }};

// The loaded directories, for holders that need them synchronously: rebuilt
// when they change, failing while they are not loaded yet.
inline Directories requireDirectories(const Ref& ref) {
    return ref.watch(appDirectoriesProvider).requireValue();
}

}  // namespace velqor
