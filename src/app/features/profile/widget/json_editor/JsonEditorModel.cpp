#include "features/profile/widget/json_editor/JsonEditorModel.h"

#include <QVariantMap>
#include <algorithm>
#include <cstring>

#include "core/async/TimerScheduler.h"
#include "features/profile/widget/json_editor/JsonEditorTables.h"
#include "features/profile/widget/json_editor/JsonParseProblem.h"
#include "features/profile/widget/json_editor/JsonTextForms.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kFieldMinWidth = 20;
constexpr int kKeyMaxWidth = 100;
constexpr int kNumberMaxWidth = 80;
constexpr int kValueMaxWidth = 400;
constexpr qsizetype kSummaryLength = 20;
const char* const kSnippetSeparator = "___";

QString valueTypeOf(const Json& value) {
    if (value.is_string()) {
        return QStringLiteral("string");
    }
    if (value.is_number()) {
        return QStringLiteral("number");
    }
    if (value.is_boolean()) {
        return QStringLiteral("boolean");
    }
    return QStringLiteral("null");
}

// "{<type> [<tag>]}", the tag standing in for by the start of the object's
// plain text form when there is none.
QString summaryOf(const Json& object) {
    QString type;
    if (const auto found = object.find("type"); found != object.end() && !found->is_null()) {
        type = JsonTextForms::plain(*found);
    }
    QString tag;
    if (const auto found = object.find("tag"); found != object.end() && !found->is_null()) {
        tag = JsonTextForms::plain(*found);
    } else {
        tag = JsonTextForms::plain(object, kSummaryLength).left(kSummaryLength) +
              QStringLiteral("...");
    }
    return QStringLiteral("{%1 [%2]}").arg(type, tag);
}

bool isListOfProfileMembers(const QString& keyPath) {
    return keyPath == QStringLiteral("config.outbounds") ||
           keyPath == QStringLiteral("config.endpoints");
}

QVariantMap menuEntry(const QString& kind, const QString& label = {}, const QString& value = {},
                      const QString& icon = {}) {
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("icon"), icon}};
}

}  // namespace

JsonEditorModel::JsonEditorModel(const QString& documentText, ChangeCallback onChanged,
                                 TimerScheduler& timers, platform::Clipboard& clipboard,
                                 bool readOnly, QObject* parent)
    : JsonEditorModel(decode(documentText), std::move(onChanged), timers, clipboard, readOnly,
                      parent) {
    if (parseError_) {
        parseErrorText_ = JsonParseProblem::describe(documentText.toStdString());
    }
}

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

std::optional<nlohmann::ordered_json> JsonEditorModel::decode(const QString& documentText) {
    // Documents come from remote subscriptions: one nested beyond the shared
    // limit is refused like text that does not parse.
    auto parsed = platform::BoundedJson::parseOrdered(documentText.toStdString());
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(*parsed);
}

JsonEditorModel::JsonEditorModel(std::optional<nlohmann::ordered_json> document,
                                 ChangeCallback onChanged, TimerScheduler& timers,
                                 platform::Clipboard& clipboard, bool readOnly, QObject* parent)
    : QAbstractListModel(parent),
      onChanged_(std::move(onChanged)),
      timers_(timers),
      clipboard_(clipboard),
      readOnly_(readOnly) {
    if (document) {
        data_ = std::move(*document);
    } else {
        parseError_ = true;
    }
    const auto root = JsonPath::root();
    expanded_ = {root.text(), root.child(std::string("outbounds")).text(),
                 root.child(std::string("endpoints")).text()};
    appendRows(data_, root, 0, false, rows_);
    for (const auto& row : rows_) {
        maxDepth_ = std::max(maxDepth_, row.depth);
    }
}

JsonEditorModel::~JsonEditorModel() = default;

int JsonEditorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QHash<int, QByteArray> JsonEditorModel::roleNames() const {
    return {{PathTextRole, "pathText"},
            {DepthRole, "depth"},
            {KindRole, "kind"},
            {InListRole, "inList"},
            {KeyTextRole, "keyText"},
            {KeyHighlightedRole, "keyHighlighted"},
            {ExpandedRole, "expanded"},
            {SummaryRole, "summary"},
            {ValueTextRole, "valueText"},
            {ValueTypeRole, "valueType"},
            {BoolValueRole, "boolValue"},
            {ChoicesRole, "choices"},
            {ChoiceIndexRole, "choiceIndex"},
            {ChoiceHintRole, "choiceHint"},
            {IndentRole, "indent"},
            {FieldMinWidthRole, "fieldMinWidth"},
            {KeyMaxWidthRole, "keyMaxWidth"},
            {ValueMaxWidthRole, "valueMaxWidth"},
            {KeyEditingRole, "keyEditing"},
            {ValueEditingRole, "valueEditing"},
            {FocusRole, "wantsFocus"}};
}

QVariant JsonEditorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    const bool newMember = !row.inList && !row.path.isRoot() && row.keyText == kNewKey;
    const bool editingHere = edit_ && edit_->path == row.path;
    switch (role) {
        case PathTextRole:
            return row.pathText;
        case DepthRole:
            return row.depth;
        case KindRole:
            switch (row.kind) {
                case JsonEditorRow::Kind::object:
                    return QStringLiteral("object");
                case JsonEditorRow::Kind::list:
                    return QStringLiteral("list");
                case JsonEditorRow::Kind::scalar:
                    return QStringLiteral("scalar");
            }
            return {};
        case InListRole:
            return row.inList;
        case KeyTextRole:
            // A member just added opens its key empty; its value shows as it is.
            return newMember ? QString() : row.keyText;
        case KeyHighlightedRole:
            return matched_.contains(row.keyText);
        case ExpandedRole:
            return row.expanded;
        case SummaryRole:
            return row.summary;
        case ValueTextRole:
            return row.valueText;
        case ValueTypeRole:
            return row.valueType;
        case BoolValueRole:
            return row.boolValue;
        case ChoicesRole:
            if (row.kind == JsonEditorRow::Kind::scalar) {
                return JsonEditorTables::instance().choices(row.keyPath).value_or(QStringList());
            }
            return QStringList();
        case ChoiceIndexRole:
            if (const auto choices = JsonEditorTables::instance().choices(row.keyPath)) {
                return static_cast<int>(choices->indexOf(row.valueText));
            }
            return -1;
        case ChoiceHintRole:
            return QStringLiteral("Select ") +
                   QString(row.keyPath).remove(QStringLiteral("config.outbounds"));
        case IndentRole:
            return kIndentStep * (row.depth + 1);
        case FieldMinWidthRole:
            return kFieldMinWidth;
        case KeyMaxWidthRole:
            return kKeyMaxWidth;
        case ValueMaxWidthRole:
            return row.valueType == QStringLiteral("number") ? kNumberMaxWidth : kValueMaxWidth;
        case KeyEditingRole:
            return !readOnly_ && ((editingHere && edit_->key) || newMember);
        case ValueEditingRole:
            return !readOnly_ && editingHere && !edit_->key;
        case FocusRole:
            return editingHere;
        default:
            return {};
    }
}

QString JsonEditorModel::resultLabel() const {
    return resultCount_ ? QStringLiteral("%1 results").arg(*resultCount_) : QString();
}

int JsonEditorModel::rowOf(const QString& pathText) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].pathText == pathText) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void JsonEditorModel::appendRows(const Json& value, const JsonPath& path, int depth, bool inList,
                                 std::vector<JsonEditorRow>& out) const {
    JsonEditorRow row;
    row.path = path;
    row.pathText = path.text();
    row.keyPath = path.keyPath();
    row.depth = depth;
    row.inList = inList;
    row.keyText = JsonPath::elementText(path.last());
    if (value.is_object()) {
        row.kind = JsonEditorRow::Kind::object;
        row.expanded = expanded_.contains(row.pathText);
        if (!row.expanded) {
            row.summary = summaryOf(value);
        }
    } else if (value.is_array()) {
        row.kind = JsonEditorRow::Kind::list;
        row.expanded = expanded_.contains(row.pathText);
        row.summary = QStringLiteral("[%1]").arg(value.size());
    } else {
        row.valueText = JsonTextForms::shown(value);
        row.valueType = valueTypeOf(value);
        row.boolValue = value.is_boolean() && value.get<bool>();
    }
    const bool expanded = row.expanded;
    out.push_back(std::move(row));
    if (!expanded) {
        return;
    }
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            appendRows(member, path.child(key), depth + 1, false, out);
        }
    } else {
        for (std::size_t i = 0; i < value.size(); ++i) {
            appendRows(value[i], path.child(i), depth + 1, true, out);
        }
    }
}

// Every redraw rebuilds the rows from the document; the list view is told
// only about the rows that came or went between the common start and end,
// so it keeps its place and the rows that stayed.
void JsonEditorModel::rebuild() {
    std::vector<JsonEditorRow> rows;
    rows.reserve(rows_.size());
    appendRows(data_, JsonPath::root(), 0, false, rows);

    const std::size_t common = std::min(rows.size(), rows_.size());
    std::size_t head = 0;
    while (head < common && rows_[head].pathText == rows[head].pathText) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < common - head &&
           rows_[rows_.size() - 1 - tail].pathText == rows[rows.size() - 1 - tail].pathText) {
        ++tail;
    }
    const auto removed = rows_.size() - head - tail;
    const auto inserted = rows.size() - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, static_cast<int>(head), static_cast<int>(head + removed - 1));
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(head),
                    rows_.begin() + static_cast<std::ptrdiff_t>(head + removed));
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, static_cast<int>(head), static_cast<int>(head + inserted - 1));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(head),
                     rows.begin() + static_cast<std::ptrdiff_t>(head),
                     rows.begin() + static_cast<std::ptrdiff_t>(head + inserted));
        endInsertRows();
    }
    rows_ = std::move(rows);
    maxDepth_ = 0;
    for (const auto& row : rows_) {
        maxDepth_ = std::max(maxDepth_, row.depth);
    }
    if (!rows_.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    }
    emit rowsRebuilt();
}

Json* JsonEditorModel::find(const JsonPath& path) {
    Json* value = &data_;
    const auto& elements = path.elements();
    for (std::size_t i = 1; i < elements.size(); ++i) {
        if (const auto* key = std::get_if<std::string>(&elements[i])) {
            if (!value->is_object()) {
                return nullptr;
            }
            const auto found = value->find(*key);
            if (found == value->end()) {
                return nullptr;
            }
            value = &*found;
        } else {
            const auto at = std::get<std::size_t>(elements[i]);
            if (!value->is_array() || at >= value->size()) {
                return nullptr;
            }
            value = &(*value)[at];
        }
    }
    return value;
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
    schedule([this] {
        const Json copy = data_;
        onChanged_(copy);
    });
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
    if (!rows_.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1),
                         {KeyEditingRole, ValueEditingRole});
    }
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

// A parse of the same text may still be pending; it stays so, and reports
// at its time what it would have reported.
void JsonEditorModel::format() {
    if (view_ != QStringLiteral("text")) {
        // Nothing typed is on screen: the text view gets the document.
        writeDocumentText();
        return;
    }
    const auto text = editorText_.toStdString();
    auto parsed = platform::BoundedJson::parseOrdered(text);
    if (!parsed) {
        setParseError(true, JsonParseProblem::describe(text));
        return;
    }
    editorText_ = QString::fromStdString(JsonTextForms::stringify(*parsed));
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
        const Json copy = data_;
        setParseError(!onChanged_(copy),
                      QStringLiteral("Valid JSON, but a configuration must be a JSON object"));
    });
}

void JsonEditorModel::expandAllObjects(const Json& value, const JsonPath& path) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (member.is_structured()) {
                const auto child = path.child(key);
                expanded_.insert(child.text());
                expandAllObjects(member, child);
            }
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i].is_structured()) {
                const auto child = path.child(i);
                expanded_.insert(child.text());
                expandAllObjects(value[i], child);
            }
        }
    }
}

void JsonEditorModel::expandAll() {
    const auto root = JsonPath::root();
    expanded_.insert(root.text());
    expandAllObjects(data_, root);
    rebuild();
}

void JsonEditorModel::collapseAll() {
    expanded_.clear();
    rebuild();
}

void JsonEditorModel::toggle(int row) {
    if (row < 0 || row >= rowCount() ||
        rows_[static_cast<std::size_t>(row)].kind == JsonEditorRow::Kind::scalar) {
        return;
    }
    const auto pathText = rows_[static_cast<std::size_t>(row)].pathText;
    if (!expanded_.remove(pathText)) {
        expanded_.insert(pathText);
    }
    rebuild();
}

void JsonEditorModel::search(const QString& text) {
    searchText_ = text;
    searchTimer_ = timers_.schedule(kQuiet, [this] { runSearch(); });
}

void JsonEditorModel::runSearch() {
    matched_.clear();
    results_.clear();
    currentResult_.reset();
    if (searchText_.isEmpty()) {
        resultCount_.reset();
        rebuild();
        emit searchChanged();
        return;
    }
    resultCount_ = 0;
    findMatchingKeys(data_, searchText_.toLower(), JsonPath::root());
    rebuild();
    if (!results_.empty()) {
        currentResult_ = 0;
        scrollTo(0);
    }
    emit searchChanged();
}

void JsonEditorModel::findMatchingKeys(const Json& value, const QString& query,
                                       const JsonPath& path) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            const auto keyText = QString::fromStdString(key);
            const bool matches =
                keyText.toLower().contains(query) ||
                (member.is_string() && JsonTextForms::shown(member).toLower().contains(query));
            if (matches) {
                ++*resultCount_;
                matched_.insert(keyText);
                results_.push_back(path.child(key));
            }
            if (member.is_structured()) {
                findMatchingKeys(member, query, path.child(key));
            }
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i].is_structured()) {
                findMatchingKeys(value[i], query, path.child(i));
            }
        }
    }
}

void JsonEditorModel::searchNext() {
    if (results_.empty()) {
        return;
    }
    const auto last = results_.size() - 1;
    currentResult_ = (!currentResult_ || *currentResult_ >= last) ? 0 : *currentResult_ + 1;
    emit searchChanged();
    scrollTo(*currentResult_);
}

void JsonEditorModel::searchPrevious() {
    if (results_.empty()) {
        return;
    }
    currentResult_ =
        (!currentResult_ || *currentResult_ < 1) ? results_.size() - 1 : *currentResult_ - 1;
    emit searchChanged();
    scrollTo(*currentResult_);
}

bool JsonEditorModel::updateParentObjects(const JsonPath& parent) {
    bool added = false;
    auto elements = parent.elements();
    while (!elements.empty()) {
        const auto text = JsonPath(elements).text();
        if (!expanded_.contains(text)) {
            expanded_.insert(text);
            added = true;
        }
        elements.pop_back();
    }
    return added;
}

void JsonEditorModel::scrollTo(std::size_t index) {
    const auto target = results_.at(index);
    if (updateParentObjects(target.parent())) {
        rebuild();
    }
    // Each step scrolls on its own, after the rows it opened are laid out.
    const auto id = nextScroll_++;
    scrollTimers_[id] = timers_.schedule(kScrollDelay, [this, id, target] {
        scrollTarget_ = getOffset(target) * kRowHeight - 3 * kRowHeight;
        emit scrollRequested(*scrollTarget_);
        scrollTimers_.erase(id);
    });
}

int JsonEditorModel::getOffset(const JsonPath& target) const {
    int n = 1;
    bool found = false;
    std::function<void(const Json&, const JsonPath&)> walk = [&](const Json& value,
                                                                 const JsonPath& path) {
        if (value.is_object()) {
            for (const auto& [key, member] : value.items()) {
                if (found) {
                    return;
                }
                ++n;
                const auto child = path.child(key);
                if (child == target) {
                    found = true;
                    return;
                }
                if (member.is_structured() && expanded_.contains(child.text())) {
                    walk(member, child);
                }
            }
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size() && !found; ++i) {
                ++n;
                const auto child = path.child(i);
                if (value[i].is_structured() && expanded_.contains(child.text())) {
                    walk(value[i], child);
                }
            }
        }
    };
    walk(data_, JsonPath::root());
    return n;
}

bool JsonEditorModel::editable(int row) const {
    return !readOnly_ && row >= 0 && row < rowCount();
}

QVariantList JsonEditorModel::menuEntries(int row) const {
    if (!editable(row)) {
        return {};
    }
    const auto& r = rows_[static_cast<std::size_t>(row)];
    const auto& tables = JsonEditorTables::instance();
    const bool root = r.keyPath == QStringLiteral("config");
    const bool object = r.kind == JsonEditorRow::Kind::object;
    const bool list = r.kind == JsonEditorRow::Kind::list;
    const bool memberList = list && isListOfProfileMembers(r.keyPath);
    const auto divider = menuEntry(QStringLiteral("divider"));
    QVariantList out;
    if (!root && object) {
        out << menuEntry(QStringLiteral("label"), QStringLiteral("Insert"));
    }
    if (!root && list) {
        out << menuEntry(QStringLiteral("label"), QStringLiteral("Append"));
    }
    if (!root && (object || list)) {
        if (memberList) {
            for (const auto& [name, value] : tables.outboundTemplates().items()) {
                const auto label = QString::fromStdString(name);
                out << menuEntry(QStringLiteral("entry"), label, label, QStringLiteral("+"));
            }
            out << divider;
        }
        if (object) {
            for (const auto& group : tables.snippetGroups()) {
                const auto keyPath = group.at("keyPath").get<std::string>();
                if (r.keyPath == QString::fromStdString(keyPath)) {
                    for (const auto& [name, value] : group.at("snippets").items()) {
                        out << menuEntry(QStringLiteral("entry"), QString::fromStdString(name),
                                         QString::fromStdString(keyPath + kSnippetSeparator + name),
                                         QStringLiteral("⧉"));
                    }
                }
                out << divider;
            }
        }
        if (!memberList) {
            const std::pair<const char*, const char*> adds[] = {{"String", "string"},
                                                                {"Number", "num"},
                                                                {"Boolean", "bool"},
                                                                {"object", "map"},
                                                                {"List", "list"}};
            for (const auto& [label, value] : adds) {
                out << menuEntry(QStringLiteral("entry"), QString::fromLatin1(label),
                                 QString::fromLatin1(value), QStringLiteral("+"));
            }
        }
    }
    out << divider;
    if (!root && !memberList) {
        out << menuEntry(QStringLiteral("entry"), QStringLiteral("Delete"),
                         QStringLiteral("delete"), QStringLiteral("✕"));
    }
    return out;
}

void JsonEditorModel::addMember(const JsonPath& path, Json value) {
    Json* target = find(path);
    if (target == nullptr) {
        return;
    }
    if (target->is_array()) {
        target->push_back(std::move(value));
        return;
    }
    if (!target->is_object()) {
        return;
    }
    // A member of that name already there is replaced in its place.
    (*target)[kNewKey] = std::move(value);
    const auto child = path.child(std::string(kNewKey));
    if (rowOf(path.text()) >= 0 && expanded_.contains(path.text())) {
        edit_ = Edit{child, true, QString(), QString(), true};
        emit editingChanged();
    }
}

void JsonEditorModel::select(int row, const QString& value) {
    if (!editable(row)) {
        return;
    }
    const auto path = rows_[static_cast<std::size_t>(row)].path;
    // The field being edited is committed first, unless it is the key of the
    // member a previous add left open there (a new add replaces that member).
    if (edit_ && !(edit_->fresh && edit_->path == path.child(std::string(kNewKey)))) {
        commitEdit(edit_->path.text(), edit_->key);
    }
    const auto& tables = JsonEditorTables::instance();
    Json* target = find(path);
    if (target == nullptr) {
        return;
    }
    const auto entry = value.toStdString();
    const auto separator = entry.find(kSnippetSeparator);
    const auto groupKey = entry.substr(0, separator);
    if (value == QStringLiteral("delete")) {
        if (path.isRoot()) {
            return;
        }
        if (edit_) {
            // The open field belongs to the member being deleted.
            edit_.reset();
            emit editingChanged();
        }
        Json* parent = find(path.parent());
        if (const auto* key = std::get_if<std::string>(&path.last())) {
            parent->erase(*key);
        } else {
            parent->erase(std::get<std::size_t>(path.last()));
        }
    } else if (value == QStringLiteral("map")) {
        addMember(path, Json::object());
    } else if (separator != std::string::npos && tables.hasSnippetGroup(groupKey)) {
        const auto* snippet =
            tables.snippet(groupKey, entry.substr(separator + std::strlen(kSnippetSeparator)));
        if (snippet == nullptr || !target->is_object()) {
            return;
        }
        for (const auto& [key, member] : snippet->items()) {
            (*target)[key] = member;
        }
    } else if (tables.outboundTemplates().contains(entry)) {
        if (!target->is_array()) {
            return;
        }
        target->push_back(tables.outboundTemplates().at(entry));
    } else if (value == QStringLiteral("list")) {
        addMember(path, Json::array());
    } else if (tables.primitiveDefaults().contains(entry)) {
        addMember(path, tables.primitiveDefaults().at(entry));
    } else {
        return;
    }
    rebuild();
    callOnChanged();
}

void JsonEditorModel::setValue(const JsonPath& path, Json value) {
    Json* target = find(path);
    if (target == nullptr) {
        return;
    }
    *target = std::move(value);
    rebuild();
    callOnChanged();
}

void JsonEditorModel::setChoice(int row, const QString& text) {
    if (editable(row)) {
        setValue(rows_[static_cast<std::size_t>(row)].path, Json(text.toStdString()));
    }
}

void JsonEditorModel::setBool(int row, bool value) {
    if (editable(row)) {
        setValue(rows_[static_cast<std::size_t>(row)].path, Json(value));
    }
}

void JsonEditorModel::renameKey(const JsonPath& path, const std::string& newKey) {
    if (path.isRoot()) {
        // The root's key belongs to a wrapper made for the tree only: the
        // document keeps its content, and the report is sent all the same.
        rebuild();
        callOnChanged();
        return;
    }
    Json* parent = find(path.parent());
    const auto* oldKey = std::get_if<std::string>(&path.last());
    if (parent == nullptr || !parent->is_object() || oldKey == nullptr ||
        !parent->contains(*oldKey)) {
        return;
    }
    // The member goes last; onto another member's key it takes that
    // member's place, and the two become one.
    Json value = std::move((*parent)[*oldKey]);
    parent->erase(*oldKey);
    (*parent)[newKey] = std::move(value);
    rebuild();
    callOnChanged();
}

void JsonEditorModel::beginEdit(int row, bool key) {
    if (!editable(row)) {
        return;
    }
    const auto& r = rows_[static_cast<std::size_t>(row)];
    if (edit_ && edit_->path == r.path && edit_->key == key) {
        return;
    }
    if (key ? r.inList : r.kind != JsonEditorRow::Kind::scalar) {
        return;
    }
    const auto pathText = r.pathText;
    if (edit_) {
        commitEdit(edit_->path.text(), edit_->key);
    }
    const int at = rowOf(pathText);
    if (at < 0) {
        return;
    }
    const auto& current = rows_[static_cast<std::size_t>(at)];
    const bool fresh = key && !current.path.isRoot() && current.keyText == kNewKey;
    const auto shown = fresh ? QString() : key ? current.keyText : current.valueText;
    edit_ = Edit{current.path, key, shown, shown, fresh};
    emit dataChanged(index(at), index(at));
    emit editingChanged();
}

void JsonEditorModel::setEditText(const QString& text) {
    if (edit_) {
        edit_->text = text;
    }
}

// Commits only what was changed: a field merely tapped keeps its value, its
// type and its place. A text stays a text; a number or null that was
// edited becomes a number when the text reads as one.
void JsonEditorModel::commitEdit(const QString& pathText, bool key) {
    if (!edit_ || edit_->key != key || edit_->path.text() != pathText) {
        return;
    }
    const Edit edit = std::move(*edit_);
    edit_.reset();
    emit editingChanged();
    const auto text = edit.text.trimmed();
    if (!edit.fresh && text == edit.shown) {
        rebuild();
        return;
    }
    if (key) {
        renameKey(edit.path, text.toStdString());
        return;
    }
    const Json* current = find(edit.path);
    if (current == nullptr) {
        rebuild();
        return;
    }
    if (current->is_string()) {
        setValue(edit.path, Json(text.toStdString()));
    } else {
        setValue(edit.path, JsonTextForms::number(text).value_or(Json(text.toStdString())));
    }
}

}  // namespace velqor
