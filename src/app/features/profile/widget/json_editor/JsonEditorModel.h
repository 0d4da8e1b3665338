#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/async/Subscription.h"
#include "features/profile/widget/json_editor/JsonEditorRow.h"
#include "features/profile/widget/json_editor/JsonPath.h"

namespace velqor {

class TimerScheduler;
namespace platform {
class Clipboard;
}

// The JSON editor of the profile details page: one ordered JSON document
// shown as a tree of editable rows (this list model: the root row, then the
// children of every expanded row, 30 px per row) or as plain text, with a
// search over keys and text values. Every change is handed to the page after
// 500 ms of quiet as a copy of the whole document. QML:
// features/profile/widget/json_editor/JsonEditor.qml.
class JsonEditorModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile details page")
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool parseError READ parseError NOTIFY parseErrorChanged)
    // What is wrong with the text and where; empty while it parses.
    Q_PROPERTY(QString parseErrorText READ parseErrorText NOTIFY parseErrorChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    // -1 hides the "<n> results" label.
    Q_PROPERTY(int resultCount READ resultCount NOTIFY searchChanged)
    Q_PROPERTY(QString resultLabel READ resultLabel NOTIFY searchChanged)
    Q_PROPERTY(int currentResult READ currentResult NOTIFY searchChanged)
    // The text view's content as last written by the editor (not each
    // keystroke): replaced on choosing the text view and on "Format".
    Q_PROPERTY(QString editorText READ editorText NOTIFY editorTextReplaced)
    // The text the focused inline field started with.
    Q_PROPERTY(QString editText READ editText NOTIFY editingChanged)
    Q_PROPERTY(int maxDepth READ maxDepth NOTIFY rowsRebuilt)

  public:
    // Receives every change; false when the page cannot take the value.
    using ChangeCallback = std::function<bool(const nlohmann::ordered_json&)>;

    enum Role {
        PathTextRole = Qt::UserRole + 1,
        DepthRole,
        KindRole,
        InListRole,
        KeyTextRole,
        KeyHighlightedRole,
        ExpandedRole,
        SummaryRole,
        ValueTextRole,
        ValueTypeRole,
        BoolValueRole,
        ChoicesRole,
        ChoiceIndexRole,
        ChoiceHintRole,
        IndentRole,
        FieldMinWidthRole,
        KeyMaxWidthRole,
        ValueMaxWidthRole,
        KeyEditingRole,
        ValueEditingRole,
        FocusRole,
    };

    static constexpr std::chrono::milliseconds kQuiet{500};
    static constexpr std::chrono::milliseconds kScrollDelay{150};
    static constexpr int kRowHeight = 30;
    static constexpr int kIndentStep = 18;
    // The key of a member just added by the menu; its key field opens empty.
    static constexpr const char* kNewKey = "new_key_added";

    // Text that does not decode (not JSON, or nested beyond the shared
    // limit) opens as an empty document with the parse error shown.
    JsonEditorModel(const QString& documentText, ChangeCallback onChanged, TimerScheduler& timers,
                    platform::Clipboard& clipboard, bool readOnly = false,
                    QObject* parent = nullptr);
    // The editor over `documentText`, parsed once; null when it does not
    // decode.
    static std::unique_ptr<JsonEditorModel> openIfDecodes(
        const QString& documentText, ChangeCallback onChanged, TimerScheduler& timers,
        platform::Clipboard& clipboard, bool readOnly = false, QObject* parent = nullptr);
    // The editor over a document already read.
    static std::unique_ptr<JsonEditorModel> openDocument(
        nlohmann::ordered_json document, ChangeCallback onChanged, TimerScheduler& timers,
        platform::Clipboard& clipboard, bool readOnly = false, QObject* parent = nullptr);
    ~JsonEditorModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString view() const { return view_; }
    bool parseError() const { return parseError_; }
    QString parseErrorText() const { return parseErrorText_; }
    bool readOnly() const { return readOnly_; }
    int resultCount() const { return resultCount_ ? *resultCount_ : -1; }
    QString resultLabel() const;
    int currentResult() const { return currentResult_ ? *currentResult_ : -1; }
    QString editorText() const { return editorText_; }
    QString editText() const { return edit_ ? edit_->shown : QString(); }
    int maxDepth() const { return maxDepth_; }

    const nlohmann::ordered_json& document() const { return data_; }
    // What row `index` shows, made when asked.
    JsonEditorRow row(int index) const;
    // The visible row with `pathText`, -1 when none.
    int rowOf(const QString& pathText) const;
    int rowOf(const JsonPath& path) const;
    bool isExpanded(const QString& pathText) const { return expanded_.contains(pathText); }
    const QSet<QString>& matchedKeyTexts() const { return matched_; }
    const std::vector<JsonPath>& searchResults() const { return results_; }
    // The last scroll target in pixels (n × 30 − 90); none before any.
    std::optional<int> scrollTarget() const { return scrollTarget_; }
    bool changePending() const { return pending_.has_value(); }

    // The number of the target's row counted from 1 over the rows shown,
    // walking the document along the expanded set.
    int getOffset(const JsonPath& target) const;

    // Toolbar.
    Q_INVOKABLE void setView(const QString& name);
    // The text as typed, laid out again when it parses; left as it is, with
    // the error shown at once, when it does not.
    Q_INVOKABLE void format();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void expandAll();
    Q_INVOKABLE void collapseAll();
    // Text view: each change of the text.
    Q_INVOKABLE void parseData(const QString& text);
    // Search field.
    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void searchNext();
    Q_INVOKABLE void searchPrevious();

    // Rows.
    Q_INVOKABLE void toggle(int row);
    // The options menu of a row: {kind: "label"|"entry"|"divider", label, value}.
    Q_INVOKABLE QVariantList menuEntries(int row) const;
    Q_INVOKABLE void select(int row, const QString& value);
    Q_INVOKABLE void setChoice(int row, const QString& text);
    Q_INVOKABLE void setBool(int row, bool value);

    // Inline fields: tapping starts an edit, each keystroke updates its
    // text, losing the focus commits it.
    Q_INVOKABLE void beginEdit(int row, bool key);
    Q_INVOKABLE void setEditText(const QString& text);
    Q_INVOKABLE void commitEdit(const QString& pathText, bool key);

    // For the page when it closes or saves: commits the field being edited
    // and delivers a pending change report now.
    Q_INVOKABLE void flush();
    // Turning it on (the page while it saves) first commits the field being
    // edited and delivers a pending change, then refuses every edit.
    void setReadOnly(bool readOnly);

  signals:
    void viewChanged();
    void parseErrorChanged();
    void searchChanged();
    void editorTextReplaced();
    void editingChanged();
    void rowsRebuilt();
    void readOnlyChanged();
    // The tree should move its top to `y` pixels (already counted in rows).
    void scrollRequested(int y);

  private:
    // One visible row, kept small: what it shows is made only when the view
    // asks. `value` and `key` point into the document, so every change of
    // the document is followed by a rebuild before anything reads them.
    struct Line {
        const nlohmann::ordered_json* value = nullptr;
        // The member's key; null for the root and list elements.
        const std::string* key = nullptr;
        std::size_t index = 0;
        int parent = -1;
        // One past the last row below this one.
        int end = 0;
        int depth = 0;
        bool expanded = false;
    };

    struct Edit {
        JsonPath path;
        bool key = false;
        QString shown;
        QString text;
        // The field was opened for a member just added: it commits whatever
        // it holds.
        bool fresh = false;
    };

    // `document` none: the text did not decode.
    JsonEditorModel(std::optional<nlohmann::ordered_json> document, ChangeCallback onChanged,
                    TimerScheduler& timers, platform::Clipboard& clipboard, bool readOnly,
                    QObject* parent);
    static std::optional<nlohmann::ordered_json> decode(const QString& documentText);

    void rebuild();
    // Every row's roles read again; the rows themselves stay.
    void refresh(const QList<int>& roles = {});
    void appendLines(const nlohmann::ordered_json& value, const std::string* key, std::size_t index,
                     int parent, int depth, const QString& pathText, std::vector<Line>& out) const;
    const Line& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
    JsonPath pathOf(int row) const;
    QString keyTextOf(int row) const;
    bool editingRow(int row) const;
    nlohmann::ordered_json* find(const JsonPath& path);
    void setParseError(bool error, const QString& text = {});
    // The text view shows the document again.
    void writeDocumentText();
    void schedule(std::function<void()> action);
    void callOnChanged();
    void runSearch();
    void findMatchingKeys(const nlohmann::ordered_json& value, const QString& query,
                          std::vector<JsonPathElement>& path);
    void scrollTo(std::size_t index);
    bool updateParentObjects(const JsonPath& parent);
    void expandAllObjects(const nlohmann::ordered_json& value, const QString& pathText);
    void renameKey(const JsonPath& path, const std::string& newKey);
    void setValue(const JsonPath& path, nlohmann::ordered_json value);
    void addMember(const JsonPath& path, nlohmann::ordered_json value);
    bool editable(int row) const;

    ChangeCallback onChanged_;
    TimerScheduler& timers_;
    platform::Clipboard& clipboard_;
    bool readOnly_;

    nlohmann::ordered_json data_;
    std::vector<Line> lines_;
    // Path texts of the rows, made on the first look-up after a rebuild.
    mutable QHash<QString, int> rowIndex_;
    mutable bool rowIndexValid_ = false;
    QSet<QString> expanded_;
    int maxDepth_ = 0;

    QString view_ = QStringLiteral("tree");
    bool parseError_ = false;
    QString parseErrorText_;
    QString editorText_;

    std::optional<std::function<void()>> pending_;
    Subscription changeTimer_;

    QString searchText_;
    Subscription searchTimer_;
    QSet<QString> matched_;
    std::vector<JsonPath> results_;
    std::optional<std::size_t> currentResult_;
    std::optional<int> resultCount_;
    std::optional<int> scrollTarget_;
    std::map<quint64, Subscription> scrollTimers_;
    quint64 nextScroll_ = 0;

    std::optional<Edit> edit_;
};

}  // namespace velqor
