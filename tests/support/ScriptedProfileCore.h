/*
 * Answers the profile repository's core calls as a test sets them up and keeps a record of what
 * was asked. core() returns plain lambdas, not coroutines: each does its work and picks its
 * outcome during the call itself, then wraps the finished result in a task through ready(). The
 * lambdas point back to this object, so a mode changed between two calls applies to the second
 * one, and they share alive_ with it to learn whether it still exists.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QFile>
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "features/profile/data/ProfileRepositoryImpl.h"

namespace velqor::testing {

// The core facade as the profile repository sees it. Validation copies the
// work file to the profile file (with the process's default mode, as the core
// writes it), fails with a text, or raises. Every call is recorded.
//
// A call that comes after this was destroyed (work its test left running,
// such as an update still downloading) fails and touches nothing of it.
struct ScriptedProfileCore {
    enum class Mode { copies, fails, raises };

    ScriptedProfileCore() = default;
    ScriptedProfileCore(const ScriptedProfileCore&) = delete;
    ScriptedProfileCore& operator=(const ScriptedProfileCore&) = delete;
    ~ScriptedProfileCore() { *alive_ = false; }

    Mode changeOptionsMode = Mode::copies;
    Mode validateMode = Mode::copies;
    Mode generateMode = Mode::copies;
    QString failureText = QStringLiteral("400 config rejected");
    QString generated = QStringLiteral("{\"generated\":true}");

    QStringList calls;
    QStringList sentDocuments;

    ProfileRepositoryImpl::Core core() {
        ProfileRepositoryImpl::Core result;
        result.changeOptions =
            [this, alive = alive_](QString json) -> QCoro::Task<Result<void, QString>> {
            // The flag is read through the lambda's own shared pointer before any member is
            // touched, since `this` may dangle by now. gone() is static and needs no object.
            if (!*alive) {
                return ready(Result<void, QString>(tl::unexpect, gone()));
            }
            calls << QStringLiteral("changeOptions");
            sentDocuments << json;
            return answer(changeOptionsMode);
        };
        result.validateConfigByPath = [this, alive = alive_](
                                          QString path,
                                          QString tempPath) -> QCoro::Task<Result<void, QString>> {
            if (!*alive) {
                return ready(Result<void, QString>(tl::unexpect, gone()));
            }
            calls << QStringLiteral("validateConfigByPath");
            if (validateMode == Mode::copies) {
                // QFile::copy refuses to replace an existing file, so the old profile file has to
                // go first. In the other two modes it stays as it was.
                QFile::remove(path);
                if (!QFile::copy(tempPath, path)) {
                    return ready(Result<void, QString>(tl::unexpect, QStringLiteral("500 copy")));
                }
                // The copy takes over the work file's permissions, so 0644 is set explicitly.
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
            }
            return answer(validateMode);
        };
        result.generateFullConfigByPath =
            [this, alive = alive_](QString path) -> QCoro::Task<Result<QString, QString>> {
            if (!*alive) {
                return ready(Result<QString, QString>(tl::unexpect, gone()));
            }
            // Recorded before the mode is looked at, so failing and raising calls show up too.
            calls << QStringLiteral("generateFullConfigByPath ") + path;
            if (generateMode == Mode::raises) {
                throw std::runtime_error("core call failed");
            }
            if (generateMode == Mode::fails) {
                return ready(Result<QString, QString>(tl::unexpect, failureText));
            }
            return ready(Result<QString, QString>(generated));
        };
        return result;
    }

    // Not a coroutine, so the exception leaves the call itself and is not stored in a task. A
    // caller needs the call, not just a later co_await, inside its try block to catch it.
    QCoro::Task<Result<void, QString>> answer(Mode mode) const {
        if (mode == Mode::raises) {
            throw std::runtime_error("core call failed");
        }
        if (mode == Mode::fails) {
            return ready(Result<void, QString>(tl::unexpect, failureText));
        }
        return ready(Result<void, QString>());
    }

    template <class T>
    static QCoro::Task<T> ready(T value) {
        co_return value;
    }

    static QString gone() { return QStringLiteral("the test that scripted this core has ended"); }

  private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velqor::testing
