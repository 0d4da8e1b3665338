#pragma once

#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <optional>

#include "features/common/model/SettingInputRules.h"
#include "features/common/widget/DialogModel.h"

namespace velqor {

// The setting input dialog: one line of text with Reset, Cancel and OK.
// With suggestions the field completes from them.
class SettingInputDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString initialText READ initialText CONSTANT)
    Q_PROPERTY(bool digitsOnly READ digitsOnly CONSTANT)
    Q_PROPERTY(bool hasSuggestions READ hasSuggestions CONSTANT)

  public:
    template <class T>
    explicit SettingInputDialogModel(SettingInputOptions<T> options)
        : title_(options.title),
          initialText_(SettingInputRules::initialText(options)),
          digitsOnly_(options.digitsOnly),
          hasSuggestions_(options.possibleValues.has_value()),
          suggestionTexts_(SettingInputRules::suggestionTexts(options)),
          onReset_(options.onReset),
          accept_([options](const QString& text) -> std::optional<std::any> {
              auto value = SettingInputRules::accept(options, text);
              if (!value) {
                  return std::nullopt;
              }
              return std::any(std::move(*value));
          }) {}

    QString title() const { return title_; }
    QString initialText() const { return initialText_; }
    bool digitsOnly() const { return digitsOnly_; }
    bool hasSuggestions() const { return hasSuggestions_; }

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/common/widget/SettingInputDialog.qml"));
    }

    Q_INVOKABLE QStringList suggestionsFor(const QString& typed) const {
        return SettingInputRules::suggestions(suggestionTexts_, typed);
    }
    Q_INVOKABLE QString filterInput(const QString& text) const {
        return SettingInputRules::filterInput(text, digitsOnly_);
    }
    // Select, Enter or Tab: the field hands the focus to OK.
    Q_INVOKABLE bool isSelectKey(int key) const;

    // Runs the reset action and closes without a value.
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
    // Closes with the value for `text`, or none when it is rejected.
    Q_INVOKABLE void ok(const QString& text) {
        if (isFinished()) {
            return;
        }
        finish(accept_(text));
    }

  private:
    QString title_;
    QString initialText_;
    bool digitsOnly_;
    bool hasSuggestions_;
    QStringList suggestionTexts_;
    std::function<void()> onReset_;
    std::function<std::optional<std::any>(const QString&)> accept_;
};

}  // namespace velqor
