#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <variant>

#include "core/error/AnyErrorException.h"
#include "core/state/FutureProvider.h"
#include "features/log/data/CoreLogSourceProvider.h"
#include "features/log/data/LogPathResolverProvider.h"
#include "features/log/data/LogRepository.h"
#include "features/log/data/LogRepositoryImpl.h"

namespace velqor {

// The log repository, initialised (working directory made, box.log and then
// app.log emptied or created) before it is handed out; a failed init is the
// holder's error. Kept for the whole process; rebuilt when the core's log
// source or the log paths change.
inline const FutureProvider<std::shared_ptr<LogRepository>> logRepositoryProvider{
    "logRepositoryProvider", [](Ref ref) -> QCoro::Task<std::shared_ptr<LogRepository>> {
        auto repository = std::make_shared<LogRepositoryImpl>(ref.watch(coreLogSourceProvider),
                                                              ref.watch(logPathResolverProvider));
        const auto initialised = co_await repository->init();
        if (!initialised) {
            const auto& failure = std::get<LogUnexpectedFailure>(initialised.error());
            AnyError error = failure.error.value_or(
                AnyError::of(ErrorKind::other, initialised.error().toString()));
            if (failure.stackTrace && error.stackTrace.isEmpty()) {
                error.stackTrace = *failure.stackTrace;
            }
            throw AnyErrorException(std::move(error));
        }
        co_return repository;
    }};

}  // namespace velqor
