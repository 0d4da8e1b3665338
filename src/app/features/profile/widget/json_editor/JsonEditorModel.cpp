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

// The path text of a child row: "[config, outbounds]" and 0 give
// "[config, outbounds, 0]".
QString childPathText(const QString& parent, const QString& element) {
    QString out;
    out.reserve(parent.size() + element.size() + 2);
    out.append(QStringView(parent).chopped(1));
    out.append(QStringLiteral(", "));
    out.append(element);
    out.append(QLatin1Char(']'));
    return out;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` in lower case contains `query` (already in lower case).
// Text of plain ASCII is compared byte by byte; any other goes through the
// full Unicode lower case.
bool containsLowered(const std::string& text, const QString& query, const std::string& asciiQuery,
                     bool queryIsAscii) {
    if (queryIsAscii && isAscii(text)) {
        if (asciiQuery.size() > text.size()) {
            return false;
        }
        const auto found =
            std::search(text.begin(), text.end(), asciiQuery.begin(), asciiQuery.end(),
                        [](char a, char b) { return asciiLower(a) == b; });
        return found != text.end() || asciiQuery.empty();
    }
    return QString::fromStdString(text).toLower().contains(query);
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
    appendLines(data_, nullptr, 0, -1, 0, root.text(), lines_);
    for (const auto& line : lines_) {
        maxDepth_ = std::max(maxDepth_, line.depth);
    }
}

JsonEditorModel::~JsonEditorModel() = default;

int JsonEditorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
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

JsonPath JsonEditorModel::pathOf(int row) const {
    std::vector<JsonPathElement> elements;
    for (int at = row; at >= 0; at = line(at).parent) {
        const auto& l = line(at);
        if (l.parent < 0) {
            elements.emplace_back(std::string("config"));
        } else if (l.key != nullptr) {
            elements.emplace_back(*l.key);
        } else {
            elements.emplace_back(l.index);
        }
    }
    std::reverse(elements.begin(), elements.end());
    return JsonPath(std::move(elements));
}

QString JsonEditorModel::keyTextOf(int row) const {
    const auto& l = line(row);
    if (l.parent < 0) {
        return QStringLiteral("config");
    }
    return l.key != nullptr ? QString::fromStdString(*l.key) : QString::number(l.index);
}

JsonEditorRow JsonEditorModel::row(int index) const {
    const auto& l = line(index);
    const Json& value = *l.value;
    JsonEditorRow row;
    row.path = pathOf(index);
    row.pathText = row.path.text();
    row.keyPath = row.path.keyPath();
    row.depth = l.depth;
    row.inList = l.parent >= 0 && l.key == nullptr;
    row.keyText = keyTextOf(index);
    row.expanded = l.expanded;
    if (value.is_object()) {
        row.kind = JsonEditorRow::Kind::object;
        if (!row.expanded) {
            row.summary = summaryOf(value);
        }
    } else if (value.is_array()) {
        row.kind = JsonEditorRow::Kind::list;
        row.summary = QStringLiteral("[%1]").arg(value.size());
    } else {
        row.valueText = JsonTextForms::shown(value);
        row.valueType = valueTypeOf(value);
        row.boolValue = value.is_boolean() && value.get<bool>();
    }
    return row;
}

bool JsonEditorModel::editingRow(int row) const {
    return edit_ && edit_->path.size() == static_cast<std::size_t>(line(row).depth) + 1 &&
           edit_->path == pathOf(row);
}

QVariant JsonEditorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || role < PathTextRole ||
        role > FocusRole) {
        return {};
    }
    const int at = index.row();
    const auto& l = line(at);
    const Json& value = *l.value;
    const bool inList = l.parent >= 0 && l.key == nullptr;
    const bool newMember = !inList && l.parent >= 0 && *l.key == kNewKey;
    switch (role) {
        case PathTextRole:
            return pathOf(at).text();
        case DepthRole:
            return l.depth;
        case KindRole:
            if (value.is_object()) {
                return QStringLiteral("object");
            }
            return value.is_array() ? QStringLiteral("list") : QStringLiteral("scalar");
        case InListRole:
            return inList;
        case KeyTextRole:
            // A member just added opens its key empty; its value shows as it is.
            return newMember ? QString() : keyTextOf(at);
        case KeyHighlightedRole:
            return !matched_.isEmpty() && matched_.contains(keyTextOf(at));
        case ExpandedRole:
            return l.expanded;
        case SummaryRole:
            if (value.is_object()) {
                return l.expanded ? QString() : summaryOf(value);
            }
            return value.is_array() ? QStringLiteral("[%1]").arg(value.size()) : QString();
        case ValueTextRole:
            return value.is_structured() ? QString() : JsonTextForms::shown(value);
        case ValueTypeRole:
            return value.is_structured() ? QString() : valueTypeOf(value);
        case BoolValueRole:
            return value.is_boolean() && value.get<bool>();
        case ChoicesRole:
            if (!value.is_structured()) {
                return JsonEditorTables::instance()
                    .choices(pathOf(at).keyPath())
                    .value_or(QStringList());
            }
            return QStringList();
        case ChoiceIndexRole:
            if (const auto choices = JsonEditorTables::instance().choices(pathOf(at).keyPath())) {
                return static_cast<int>(choices->indexOf(
                    value.is_structured() ? QString() : JsonTextForms::shown(value)));
            }
            return -1;
        case ChoiceHintRole:
            return QStringLiteral("Select ") +
                   pathOf(at).keyPath().remove(QStringLiteral("config.outbounds"));
        case IndentRole:
            return kIndentStep * (l.depth + 1);
        case FieldMinWidthRole:
            return kFieldMinWidth;
        case KeyMaxWidthRole:
            return kKeyMaxWidth;
        case ValueMaxWidthRole:
            return value.is_number() ? kNumberMaxWidth : kValueMaxWidth;
        case KeyEditingRole:
            return !readOnly_ && (newMember || (edit_ && edit_->key && editingRow(at)));
        case ValueEditingRole:
            return !readOnly_ && edit_ && !edit_->key && editingRow(at);
        case FocusRole:
            return editingRow(at);
        default:
            return {};
    }
}

QString JsonEditorModel::resultLabel() const {
    return resultCount_ ? QStringLiteral("%1 results").arg(*resultCount_) : QString();
}

int JsonEditorModel::rowOf(const QString& pathText) const {
    if (!rowIndexValid_) {
        rowIndex_.clear();
        rowIndex_.reserve(static_cast<qsizetype>(lines_.size()));
        for (int i = 0; i < rowCount(); ++i) {
            rowIndex_.insert(pathOf(i).text(), i);
        }
        rowIndexValid_ = true;
    }
    return rowIndex_.value(pathText, -1);
}

// Down from the root along the path, stepping over the rows below each
// sibling that is not on it.
int JsonEditorModel::rowOf(const JsonPath& path) const {
    const auto& elements = path.elements();
    if (lines_.empty() || elements.empty() ||
        elements[0] != JsonPathElement(std::string("config"))) {
        return -1;
    }
    int at = 0;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const auto* key = std::get_if<std::string>(&elements[i]);
        int child = at + 1;
        const int end = line(at).end;
        while (child < end) {
            const auto& l = line(child);
            if (key != nullptr
                    ? (l.key != nullptr && *l.key == *key)
                    : (l.key == nullptr && l.index == std::get<std::size_t>(elements[i]))) {
                break;
            }
            child = l.end;
        }
        if (child >= end) {
            return -1;
        }
        at = child;
    }
    return at;
}

void JsonEditorModel::appendLines(const Json& value, const std::string* key, std::size_t index,
                                  int parent, int depth, const QString& pathText,
                                  std::vector<Line>& out) const {
    const int at = static_cast<int>(out.size());
    Line line;
    line.value = &value;
    line.key = key;
    line.index = index;
    line.parent = parent;
    line.depth = depth;
    line.expanded = value.is_structured() && expanded_.contains(pathText);
    out.push_back(line);
    if (line.expanded) {
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                const auto& member = it.value();
                const std::string& memberKey = it.key();
                appendLines(member, &memberKey, 0, at, depth + 1,
                            member.is_structured()
                                ? childPathText(pathText, QString::fromStdString(memberKey))
                                : QString(),
                            out);
            }
        } else {
            for (std::size_t i = 0; i < value.size(); ++i) {
                const auto& element = value[i];
                appendLines(element, nullptr, i, at, depth + 1,
                            element.is_structured() ? childPathText(pathText, QString::number(i))
                                                    : QString(),
                            out);
            }
        }
    }
    out[static_cast<std::size_t>(at)].end = static_cast<int>(out.size());
}

// Every redraw lays the rows out again from the document (rows are small:
// what they show is made when the view asks); the list view is told only
// about the rows that came or went between the common start and end, so it
// keeps its place and the rows that stayed. Rows match by key and depth.
void JsonEditorModel::rebuild() {
    std::vector<Line> lines;
    lines.reserve(lines_.size());
    appendLines(data_, nullptr, 0, -1, 0, JsonPath::root().text(), lines);
    rowIndexValid_ = false;

    // Rows match when they stand for the same value under the same key.
    // The old rows may point at values that a change of the document
    // replaced; they are compared as addresses only, never read.
    const auto same = [](const Line& a, const Line& b) {
        return a.value == b.value && a.key == b.key && a.index == b.index && a.depth == b.depth;
    };
    const std::size_t common = std::min(lines.size(), lines_.size());
    std::size_t head = 0;
    while (head < common && same(lines_[head], lines[head]) &&
           lines_[head].parent == lines[head].parent) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < common - head &&
           same(lines_[lines_.size() - 1 - tail], lines[lines.size() - 1 - tail])) {
        ++tail;
    }
    const auto removed = lines_.size() - head - tail;
    const auto inserted = lines.size() - head - tail;
    // The old rows may point at values that are gone, so the rows that stay
    // are the new ones at every step: between the removal and the insertion
    // the model holds the new head and tail, their parents moved with them.
    if (removed > 0) {
        const std::size_t tailStart = lines.size() - tail;
        std::vector<Line> kept(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head));
        kept.reserve(head + tail);
        for (std::size_t i = tailStart; i < lines.size(); ++i) {
            Line l = lines[i];
            const auto parent = static_cast<std::size_t>(l.parent);
            if (l.parent >= 0 && parent >= tailStart) {
                l.parent = static_cast<int>(parent - tailStart + head);
            } else if (l.parent >= 0 && parent >= head) {
                // Its parent is among the rows still to come.
                l.parent = -1;
            }
            l.end = static_cast<int>(kept.size()) + 1;
            kept.push_back(l);
        }
        for (std::size_t i = 0; i < head; ++i) {
            kept[i].end = std::min(kept[i].end, static_cast<int>(kept.size()));
        }
        beginRemoveRows({}, static_cast<int>(head), static_cast<int>(head + removed - 1));
        lines_ = std::move(kept);
        rowIndexValid_ = false;
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, static_cast<int>(head), static_cast<int>(head + inserted - 1));
        lines_ = std::move(lines);
        rowIndexValid_ = false;
        endInsertRows();
    } else {
        lines_ = std::move(lines);
    }
    rowIndexValid_ = false;
    maxDepth_ = 0;
    for (const auto& line : lines_) {
        maxDepth_ = std::max(maxDepth_, line.depth);
    }
    refresh();
    emit rowsRebuilt();
}

void JsonEditorModel::refresh(const QList<int>& roles) {
    if (!lines_.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(lines_.size()) - 1), roles);
    }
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
        setParseError(!onChanged_(data_),
                      QStringLiteral("Valid JSON, but a configuration must be a JSON object"));
    });
}

void JsonEditorModel::expandAllObjects(const Json& value, const QString& pathText) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.value().is_structured()) {
                auto child = childPathText(pathText, QString::fromStdString(it.key()));
                expandAllObjects(it.value(), child);
                expanded_.insert(std::move(child));
            }
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i].is_structured()) {
                auto child = childPathText(pathText, QString::number(i));
                expandAllObjects(value[i], child);
                expanded_.insert(std::move(child));
            }
        }
    }
}

void JsonEditorModel::expandAll() {
    const auto root = JsonPath::root().text();
    expanded_.insert(root);
    expandAllObjects(data_, root);
    rebuild();
}

void JsonEditorModel::collapseAll() {
    expanded_.clear();
    rebuild();
}

void JsonEditorModel::toggle(int row) {
    if (row < 0 || row >= rowCount() || !line(row).value->is_structured()) {
        return;
    }
    const auto pathText = pathOf(row).text();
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
    const bool highlighted = !matched_.isEmpty();
    matched_.clear();
    results_.clear();
    currentResult_.reset();
    if (searchText_.isEmpty()) {
        resultCount_.reset();
        if (highlighted) {
            refresh({KeyHighlightedRole});
        }
        emit searchChanged();
        return;
    }
    resultCount_ = 0;
    std::vector<JsonPathElement> path{std::string("config")};
    findMatchingKeys(data_, searchText_.toLower(), path);
    if (highlighted || !matched_.isEmpty()) {
        refresh({KeyHighlightedRole});
    }
    if (!results_.empty()) {
        currentResult_ = 0;
        scrollTo(0);
    }
    emit searchChanged();
}

void JsonEditorModel::findMatchingKeys(const Json& value, const QString& query,
                                       std::vector<JsonPathElement>& path) {
    const auto asciiQuery = query.toStdString();
    const bool queryIsAscii = isAscii(asciiQuery);
    // Depth first with one path that grows and shrinks; a path is copied
    // only for a result.
    const std::function<void(const Json&)> walk = [&](const Json& container) {
        if (container.is_object()) {
            for (auto it = container.begin(); it != container.end(); ++it) {
                const std::string& key = it.key();
                const Json& member = it.value();
                const bool matches =
                    containsLowered(key, query, asciiQuery, queryIsAscii) ||
                    (member.is_string() && containsLowered(member.get_ref<const std::string&>(),
                                                           query, asciiQuery, queryIsAscii));
                if (matches) {
                    ++*resultCount_;
                    matched_.insert(QString::fromStdString(key));
                    path.emplace_back(key);
                    results_.emplace_back(path);
                    path.pop_back();
                }
                if (member.is_structured()) {
                    path.emplace_back(key);
                    walk(member);
                    path.pop_back();
                }
            }
        } else if (container.is_array()) {
            for (std::size_t i = 0; i < container.size(); ++i) {
                if (container[i].is_structured()) {
                    path.emplace_back(i);
                    walk(container[i]);
                    path.pop_back();
                }
            }
        }
    };
    walk(value);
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

// The rows shown follow the same document and expanded set, so a target
// that is shown is counted by its row; one that is not (gone, or below a
// collapsed row) is counted by walking the document as the rows would.
int JsonEditorModel::getOffset(const JsonPath& target) const {
    if (const int at = rowOf(target); at >= 0) {
        return at + 1;
    }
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
    const auto& tables = JsonEditorTables::instance();
    const auto keyPath = pathOf(row).keyPath();
    const bool root = keyPath == QStringLiteral("config");
    const bool object = line(row).value->is_object();
    const bool list = line(row).value->is_array();
    const bool memberList = list && isListOfProfileMembers(keyPath);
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
                const auto groupKeyPath = group.at("keyPath").get<std::string>();
                if (keyPath == QString::fromStdString(groupKeyPath)) {
                    for (const auto& [name, value] : group.at("snippets").items()) {
                        out << menuEntry(
                            QStringLiteral("entry"), QString::fromStdString(name),
                            QString::fromStdString(groupKeyPath + kSnippetSeparator + name),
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
    // Looked up before the change, while the rows still point at the
    // document as it is.
    const bool shown = rowOf(path) >= 0 && expanded_.contains(path.text());
    // A member of that name already there is replaced in its place.
    (*target)[kNewKey] = std::move(value);
    const auto child = path.child(std::string(kNewKey));
    if (shown) {
        edit_ = Edit{child, true, QString(), QString(), true};
        emit editingChanged();
    }
}

void JsonEditorModel::select(int row, const QString& value) {
    if (!editable(row)) {
        return;
    }
    const auto path = pathOf(row);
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
    // A scalar that stays a scalar keeps its place in the document (and the
    // rows their addresses): only its own row shows something new.
    const bool inPlace = !target->is_structured() && !value.is_structured();
    *target = std::move(value);
    if (const int at = inPlace ? rowOf(path) : -1; at >= 0) {
        refresh();
    } else {
        rebuild();
    }
    callOnChanged();
}

void JsonEditorModel::setChoice(int row, const QString& text) {
    if (editable(row)) {
        setValue(pathOf(row), Json(text.toStdString()));
    }
}

void JsonEditorModel::setBool(int row, bool value) {
    if (editable(row)) {
        setValue(pathOf(row), Json(value));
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
    const auto path = pathOf(row);
    if (edit_ && edit_->path == path && edit_->key == key) {
        return;
    }
    const bool inList = line(row).parent >= 0 && line(row).key == nullptr;
    if (key ? inList : line(row).value->is_structured()) {
        return;
    }
    if (edit_) {
        commitEdit(edit_->path.text(), edit_->key);
    }
    const int at = rowOf(path);
    if (at < 0) {
        return;
    }
    const bool fresh = key && !path.isRoot() && keyTextOf(at) == kNewKey;
    const auto shown = fresh ? QString()
                       : key ? keyTextOf(at)
                             : JsonTextForms::shown(*line(at).value);
    edit_ = Edit{path, key, shown, shown, fresh};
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
        refresh();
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
