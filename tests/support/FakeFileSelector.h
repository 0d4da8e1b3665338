/*
 * Each dialog call logs its arguments and completes without suspending, answering the path field
 * as it stands at that moment. An unset path comes back as nullopt, and the same answer repeats
 * until the test changes it.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/file_selector/FileSelector.h"

namespace velqor::testing {

// Answers set paths at once and records what each dialog was asked.
class FakeFileSelector : public platform::FileSelector {
  public:
    QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName,
                                                        QStringList extensions) override {
        saveRequests << SaveRequest{suggestedName, extensions};
        co_return savePath;
    }
    QCoro::Task<std::optional<QString>> openFile(QStringList extensions) override {
        // The extension list goes in as one entry, so the size of `openRequests` is the number of
        // openFile calls.
        openRequests << extensions;
        co_return openPath;
    }

    struct SaveRequest {
        QString suggestedName;
        QStringList extensions;
    };

    std::optional<QString> savePath;
    std::optional<QString> openPath;
    QList<SaveRequest> saveRequests;
    QList<QStringList> openRequests;
};

}  // namespace velqor::testing
