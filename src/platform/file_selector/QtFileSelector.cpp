/*
 * Shows file dialogs as coroutines: each dialog method sets up its dialog, and `runDialog` opens
 * it, suspends until it finishes and returns the path or none. The event loop goes on running
 * meanwhile.
 */
#include "platform/file_selector/QtFileSelector.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <memory>

namespace velqor::platform {

namespace {

QCoro::Task<std::optional<QString>> runDialog(std::unique_ptr<QFileDialog> owned) {
    // Ownership leaves the unique pointer so that a dialog destroyed elsewhere during the wait
    // shows up as null here instead of being deleted twice.
    QPointer<QFileDialog> dialog(owned.release());
    // The selection is read after the dialog closes, so closing must not delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return std::nullopt;
    }
    std::optional<QString> chosen;
    const auto files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty()) {
        chosen = files.front();
    }
    // Deferred to the event loop, because the dialog may still be emitting `finished` when this
    // resumes.
    dialog->deleteLater();
    co_return chosen;
}

}  // namespace

QString QtFileSelector::nameFilter(const QStringList& extensions) {
    if (extensions.isEmpty()) {
        return QStringLiteral("All files (*)");
    }
    QStringList patterns;
    for (const auto& extension : extensions) {
        // `json` and `txt` together give `Files (*.json *.txt)`.
        patterns << QStringLiteral("*.") + extension;
    }
    return QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> QtFileSelector::getSaveLocation(QString suggestedName,
                                                                    QStringList extensions) {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet, unlike `ExistingFile` in `openFile`.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(extensions));
    dialog->selectFile(suggestedName);
    co_return co_await runDialog(std::move(dialog));
}

QCoro::Task<std::optional<QString>> QtFileSelector::openFile(QStringList extensions) {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(extensions));
    co_return co_await runDialog(std::move(dialog));
}

}  // namespace velqor::platform
