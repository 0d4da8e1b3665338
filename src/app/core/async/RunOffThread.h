#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace velqor {

// Runs `work` on Qt's global thread pool and resumes the caller on its own
// thread with what `work` answers: for blocking file work (large reads, the
// flush to disk behind an atomic replace) that must not hold the
// user-interface event loop. `work` owns or copies what it uses and touches
// nothing the caller's thread uses meanwhile; it must not throw.
template <typename F>
QCoro::Task<std::invoke_result_t<F&>> runOffThread(F work) {
    co_return co_await QtConcurrent::run(std::move(work));
}

}  // namespace velqor
