#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "features/common/widget/DialogModel.h"

namespace velqor {

// The setting picker: one radio row per option, the selected one marked,
// with Reset and Cancel. Closes with the chosen row's index.
class SettingPickerDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex CONSTANT)

  public:
    SettingPickerDialogModel(QString title, QStringList labels, int selectedIndex,
                             std::function<void()> onReset)
        : title_(std::move(title)),
          labels_(std::move(labels)),
          selectedIndex_(selectedIndex),
          onReset_(std::move(onReset)) {}

    QString title() const { return title_; }
    QStringList labels() const { return labels_; }
    // -1 when the selected value is not among the options.
    int selectedIndex() const { return selectedIndex_; }

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/common/widget/SettingPickerDialog.qml"));
    }

    // Closes with the row; the marked row does nothing.
    Q_INVOKABLE void choose(int index) {
        if (index == selectedIndex_ || index < 0 || index >= labels_.size()) {
            return;
        }
        finish(index);
    }
    Q_INVOKABLE void reset() {
        if (isFinished()) {
            return;
        }
        if (onReset_) {
            onReset_();
        }
        finish(std::nullopt);
    }
    Q_INVOKABLE void cancel() { finish(std::nullopt); }

  private:
    QString title_;
    QStringList labels_;
    int selectedIndex_;
    std::function<void()> onReset_;
};

}  // namespace velqor
