#pragma once

#include "platform/file_selector/FileSelector.h"

namespace velqor::platform {

// Qt's file dialogs (the desktop portal's or the desktop's own where Qt finds
// one), shown without blocking the event loop.
class QtFileSelector : public FileSelector {
  public:
    QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName,
                                                        QStringList extensions) override;
    QCoro::Task<std::optional<QString>> openFile(QStringList extensions) override;

    // The dialog's name filter for the extensions: "Files (*.json)", or
    // "All files (*)" for none.
    static QString nameFilter(const QStringList& extensions);
};

}  // namespace velqor::platform
