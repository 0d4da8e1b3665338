/*
 * Runs coroutine tasks to their end from plain test code, swaps the process's time zone for a
 * scope, and reads or writes SQLite files without the database layer. awaitTask pumps the event
 * loop until a wrapper coroutine has put the task's value or exception into shared state. RawFile
 * sends its queries through rows(), which flattens each result row into one string; the more
 * specific look-ups are thin queries on top of it.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "support/EventLoop.h"

namespace velqor::testing {

// Runs a task to its end on the event loop (at most `timeoutMs`) and answers
// its value; rethrows what the task threw.
template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    // Owned by both the caller and the coroutine, so a task that ends after the time limit still
    // writes into live memory.
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    // Captures nothing and takes both arguments by value: parameters are kept in the coroutine
    // frame, while captures would live in the lambda object.
    auto runner = [](QCoro::Task<T> inner, std::shared_ptr<State> s) -> QCoro::Task<void> {
        try {
            s->value.emplace(co_await inner);
        } catch (...) {
            s->error = std::current_exception();
        }
        // Set last: the waiting loop goes on to read the value or the error as soon as this is
        // true.
        s->done = true;
    };
    auto running = runner(std::move(task), state);
    if (!processEventsUntil([&] { return state->done; }, timeoutMs)) {
        throw std::runtime_error("task did not finish in time");
    }
    // Checked before the value, which is empty when the task threw.
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    return std::move(*state->value);
}

// Sets the process's local time zone (a POSIX TZ text) for one test.
class ScopedTimeZone {
  public:
    // Reads the old value before replacing it; had_ keeps an unset TZ apart from an empty one, so
    // the destructor can restore either.
    explicit ScopedTimeZone(const char* tz)
        : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            qputenv("TZ", old_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

  private:
    bool had_;
    QByteArray old_;
};

// A database file opened with SQLite directly, to build fixtures and to look
// at what the database layer left in a file.
class RawFile {
  public:
    explicit RawFile(const QString& path) {
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK) {
            throw std::runtime_error("cannot open fixture file");
        }
    }
    ~RawFile() { sqlite3_close(db_); }
    // A copy would close the same handle twice.
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    void exec(const QString& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            // Copied first, because the text is freed on the next line and the exception still
            // needs it.
            const std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text + " in: " + sql.toStdString());
        }
    }

    // Each row's columns as text ("NULL" for NULL) joined with "|".
    QStringList rows(const QString& sql) {
        QStringList out;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) +
                                     " in: " + sql.toStdString());
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // The type is asked before the text: SQLite gives a null pointer as the text of
                // NULL, which would come out like an empty string.
                columns << (sqlite3_column_type(statement, i) == SQLITE_NULL
                                ? QStringLiteral("NULL")
                                : QString::fromUtf8(reinterpret_cast<const char*>(
                                      sqlite3_column_text(statement, i))));
            }
            out << columns.join(QLatin1Char('|'));
        }
        sqlite3_finalize(statement);
        return out;
    }

    // The first row with its columns joined, or a null string when there is no row, which
    // userVersion() would turn into 0.
    QString value(const QString& sql) {
        const auto all = rows(sql);
        return all.isEmpty() ? QString() : all.front();
    }

    int userVersion() { return value(QStringLiteral("PRAGMA user_version")).toInt(); }

    // "cid|name|type|notnull|dflt_value|pk" per column.
    QStringList tableInfo(const QString& table) {
        return rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    }

    QStringList tables() {
        return rows(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace velqor::testing
