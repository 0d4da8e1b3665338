#pragma once

#include <QCoro/QCoroTask>
#include <QDir>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/error/AnyErrorException.h"
#include "core/state/FutureProvider.h"

namespace velqor {

// Stand-ins for the two start-up steps whose holders come with the profile
// feature; each does the least that start-up relies on.
// BootstrapSteps::standard() awaits them until the real holders replace them.

// Prepares the profile storage: "<working directory>/configs" exists.
inline const FutureProvider<bool> interimProfileRepositoryProvider{
    "interimProfileRepositoryProvider", [](Ref ref) -> QCoro::Task<bool> {
        const auto directories = co_await ref.watchFuture(appDirectoriesProvider);
        const QString configs = QDir(directories.workingDir).filePath(QStringLiteral("configs"));
        if (!QDir().mkpath(configs)) {
            throw AnyErrorException(AnyError::of(
                ErrorKind::other, QStringLiteral("cannot create the directory %1").arg(configs)));
        }
        co_return true;
    }};

// No active profile until profiles exist.
inline const FutureProvider<bool> interimActiveProfileProvider{
    "interimActiveProfileProvider", [](Ref) -> QCoro::Task<bool> { co_return false; }};

}  // namespace velqor
