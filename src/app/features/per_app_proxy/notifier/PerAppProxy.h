#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QPointer>
#include <QString>
#include <optional>
#include <tl/expected.hpp>

#include "core/error/AnyError.h"
#include "core/model/AppProxyMode.h"
#include "core/state/StreamNotifier.h"

namespace velqor {

class ProviderContainer;
class Translations;

// Package name -> flags of one per-application list.
using AppProxyPkgs = QMap<QString, qint64>;

// The per-application list of one mode (a member of perAppProxyProvider):
// its value maps each listed application of the installed ones to its flags
// and follows every committed change of the table. The member without a mode
// holds an empty map; its list operations fail before touching storage.
//
// The list operations answer errors as values. The import, export and
// automatic selection answer whether they succeeded and tell the user
// through toasts.
class PerAppProxy : public StreamNotifier<AppProxyPkgs> {
    Q_OBJECT

  public:
    explicit PerAppProxy(std::optional<AppProxyMode> mode) : mode_(mode) {}

    const std::optional<AppProxyMode>& mode() const { return mode_; }

    QCoro::Task<tl::expected<void, AnyError>> updatePkg(QString packageName);
    QCoro::Task<tl::expected<void, AnyError>> clearAll();
    QCoro::Task<tl::expected<void, AnyError>> clearAutoSelected();
    QCoro::Task<tl::expected<void, AnyError>> revertForceDeselection();
    QCoro::Task<bool> applyAutoSelection();

    QCoro::Task<bool> exportClipboard();
    QCoro::Task<bool> exportFile();
    QCoro::Task<bool> importClipboard();
    QCoro::Task<bool> importFile();

    // The name a backup file is suggested under.
    static constexpr const char* kBackupFileName = "per-app proxy.json";

  protected:
    StreamPtr<AppProxyPkgs> build() override;

  private:
    // The member's mode, or the error of an operation that needs one.
    tl::expected<AppProxyMode, AnyError> requireMode() const;
    // The backup document of both lists' user marks.
    QCoro::Task<QString> exportJson();
    // Replaces both lists' user marks by those of the document; throws when
    // the document is malformed or storage fails.
    QCoro::Task<void> importJson(QString text);

    // The steps of the four transfers: true once done, false when they stop
    // on the way (nothing chosen, the application closing, a text too large
    // for the clipboard, told by `tooLarge`); they throw when they fail.
    QCoro::Task<bool> copyToClipboard(QPointer<ProviderContainer> container, QString tooLarge);
    QCoro::Task<bool> readClipboard(QPointer<ProviderContainer> container);
    QCoro::Task<bool> saveFile(QPointer<ProviderContainer> container);
    QCoro::Task<bool> readFile(QPointer<ProviderContainer> container);

    std::optional<AppProxyMode> mode_;
};

}  // namespace velqor
