#pragma once

#include <QByteArray>
#include <functional>

#include "core/logger/LogPrinter.h"

namespace velqor {

// Writes records to standard output:
//   "07:15:27.123 [INFO]     [bootstrap] initializing [app info]"
// and, when the record has one, the stack trace on the following lines. The
// error object is not written here (the file has it).
class ConsolePrinter : public LogPrinter {
  public:
    using Writer = std::function<void(const QByteArray& text)>;

    // Without a writer, text goes to the process's standard output.
    explicit ConsolePrinter(Writer writer = {});

    void onLog(const LogRecord& record) override;

    // The one console line of a record, without its line end.
    static QString formatLine(const LogRecord& record);

  private:
    Writer writer_;
};

}  // namespace velqor
