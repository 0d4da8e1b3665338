#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace velqor::platform {

// The system's open and save file dialogs. Extensions are given without the
// dot ("json"). Neither dialog reads or writes the file itself.
class FileSelector {
  public:
    virtual ~FileSelector() = default;
    // The path the user chose to save to, suggesting `suggestedName`; none
    // when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName,
                                                                QStringList extensions) = 0;
    // The one existing file the user chose; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> openFile(QStringList extensions) = 0;
};

}  // namespace velqor::platform
