#include "features/profile/widget/json_editor/JsonEditorModel.h"

// The document as text: opening it, the text view, the parse of what is
// typed and the change report after a quiet spell.

#include "core/async/TimerScheduler.h"
#include "features/profile/widget/json_editor/JsonParseProblem.h"
#include "features/profile/widget/json_editor/JsonTextForms.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

std::unique_ptr<JsonEditorModel> JsonEditorModel::openIfDecodes(const QString& documentText,
                                                                ChangeCallback onChanged,
                                                                TimerScheduler& timers,
                                                                platform::Clipboard& clipboard,
                                                                bool readOnly, QObject* parent) {
    auto document = decode(documentText);
    if (!document) {
        return nullptr;
    }
    return std::unique_ptr<JsonEditorModel>(new JsonEditorModel(
        std::move(document), std::move(onChanged), timers, clipboard, readOnly, parent));
}

std::unique_ptr<JsonEditorModel> JsonEditorModel::openDocument(nlohmann::ordered_json document,
                                                               ChangeCallback onChanged,
                                                               TimerScheduler& timers,
                                                               platform::Clipboard& clipboard,
                                                               bool readOnly, QObject* parent) {
    return std::unique_ptr<JsonEditorModel>(
        new JsonEditorModel(std::optional<nlohmann::ordered_json>(std::move(document)),
                            std::move(onChanged), timers, clipboard, readOnly, parent));
}

std::optional<nlohmann::ordered_json> JsonEditorModel::decode(const QString& documentText) {
    // Documents come from remote subscriptions: one nested beyond the shared
    // limit is refused like text that does not parse.
    auto parsed = platform::BoundedJson::parseOrdered(documentText.toStdString());
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(*parsed);
}

void JsonEditorModel::setParseError(bool error, const QString& text) {
    const QString shown = error ? text : QString();
    if (parseError_ != error || parseErrorText_ != shown) {
        parseError_ = error;
        parseErrorText_ = shown;
        emit parseErrorChanged();
    }
}

// One timer serves the change report and the text parse: the newest of
// either replaces a pending one.
void JsonEditorModel::schedule(std::function<void()> action) {
    pending_ = std::move(action);
    changeTimer_ = timers_.schedule(kQuiet, [this] {
        auto action = std::move(*pending_);
        pending_.reset();
        action();
    });
}

void JsonEditorModel::callOnChanged() {
    // The page gets the document itself: it reads it before this returns
    // and cannot change it, so a copy would only cost time.
    schedule([this] { onChanged_(data_); });
}

void JsonEditorModel::flush() {
    if (edit_) {
        commitEdit(edit_->path.text(), edit_->key);
    }
    if (pending_) {
        changeTimer_.cancel();
        auto action = std::move(*pending_);
        pending_.reset();
        action();
    }
}

void JsonEditorModel::setReadOnly(bool readOnly) {
    if (readOnly == readOnly_) {
        return;
    }
    if (readOnly) {
        flush();
        if (edit_) {
            // A field whose text did not commit (an empty key) closes as it was.
            edit_.reset();
            emit editingChanged();
        }
    }
    readOnly_ = readOnly;
    emit readOnlyChanged();
    refresh({KeyEditingRole, ValueEditingRole});
}

void JsonEditorModel::setView(const QString& name) {
    if (name != QStringLiteral("tree") && name != QStringLiteral("text")) {
        return;
    }
    if (name == QStringLiteral("text")) {
        writeDocumentText();
        // The text shown now is the document's and parses: the frame clears
        // once it is read, as after any change of the text.
        if (parseError_) {
            parseData(editorText_);
        }
    }
    if (view_ != name) {
        view_ = name;
        emit viewChanged();
    }
}

void JsonEditorModel::writeDocumentText() {
    editorText_ = QString::fromStdString(JsonTextForms::stringify(data_));
    emit editorTextReplaced();
}

void JsonEditorModel::copy() {
    // Nothing is shown afterwards, and a refusing clipboard is not reported.
    (void)clipboard_.setText(QString::fromStdString(JsonTextForms::copyForm(data_)));
}

void JsonEditorModel::parseData(const QString& text) {
    if (readOnly_) {
        return;
    }
    editorText_ = text;
    schedule([this, text] {
        auto parsed = platform::BoundedJson::parseOrdered(text.toStdString());
        if (!parsed) {
            setParseError(true, JsonParseProblem::describe(text.toStdString()));
            return;
        }
        data_ = std::move(*parsed);
        edit_.reset();
        rebuild();
        setParseError(!onChanged_(data_),
                      QStringLiteral("Valid JSON, but a configuration must be a JSON object"));
    });
}

}  // namespace velqor
