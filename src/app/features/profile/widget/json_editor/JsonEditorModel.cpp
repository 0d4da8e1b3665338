/*
 * Presents a JSON document as a flat list of rows that a list view can show as a tree. The
 * document in data_ is the single source: appendLines() lays out the rows of the open values, and
 * each row holds addresses into the document along with its parent, depth and the end of its
 * subtree. Which values are open is remembered as path texts in expanded_, apart from the rows.
 * After a change to the document or to that set, rebuild() must run, since it renews the addresses
 * and tells the view which rows came and went.
 */
#include "features/profile/widget/json_editor/JsonEditorModel.h"

#include <algorithm>

#include "core/async/TimerScheduler.h"
#include "features/profile/widget/json_editor/JsonEditorTables.h"
#include "features/profile/widget/json_editor/JsonParseProblem.h"
#include "features/profile/widget/json_editor/JsonTextForms.h"
#include "platform/clipboard/Clipboard.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kFieldMinWidth = 20;
constexpr int kKeyMaxWidth = 100;
constexpr int kNumberMaxWidth = 80;
constexpr int kValueMaxWidth = 400;
constexpr qsizetype kSummaryLength = 20;

// Meant for scalars; callers handle objects and lists first. Whatever is not a string, number or
// boolean is reported as null.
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
    // A member holding null counts as absent. Without a type, the text before the bracket stays
    // empty.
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

// The path text of a child row: "[config, outbounds]" and 0 give
// "[config, outbounds, 0]".
QString childPathText(const QString& parent, const QString& element) {
    // The result must equal what JsonPath::text() gives for the same place, because both kinds of
    // text are looked up in expanded_. The reserved size is exact: the bracket dropped from the
    // parent is added back at the end, which leaves two more characters for the separator.
    // "[config]" and "0" give 8 + 1 + 2 = 11 characters, "[config, 0]".
    QString out;
    out.reserve(parent.size() + element.size() + 2);
    out.append(QStringView(parent).chopped(1));
    out.append(QStringLiteral(", "));
    out.append(element);
    out.append(QLatin1Char(']'));
    return out;
}

}  // namespace

JsonEditorModel::JsonEditorModel(const QString& documentText, ChangeCallback onChanged,
                                 TimerScheduler& timers, platform::Clipboard& clipboard,
                                 bool readOnly, QObject* parent)
    : JsonEditorModel(decode(documentText), std::move(onChanged), timers, clipboard, readOnly,
                      parent) {
    // The delegated constructor has already run and set parseError_. The text is examined again
    // only in this case, to describe what is wrong with it.
    if (parseError_) {
        parseErrorText_ = JsonParseProblem::describe(documentText.toStdString());
    }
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
    // The root, its outbounds and its endpoints start open. A document need not have these
    // members: a path that matches no value has no effect.
    expanded_ = {root.text(), root.child(std::string("outbounds")).text(),
                 root.child(std::string("endpoints")).text()};
    // The rows are filled in directly and not through rebuild(), since no view can be attached
    // during construction and there is nobody to notify.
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

// Climbs the parent links from the row to the root, whose parent is -1, collecting elements from
// the innermost outwards, and then reverses them. The first element of outbounds collects 0,
// "outbounds", "config" and becomes [config, outbounds, 0].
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

// Gives everything about a row at once, where data() makes just the role that is asked for. An
// object has a summary only while closed; a list shows its element count either way.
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
    // A path has one element more than its row's depth: the root at depth 0 has one. Comparing the
    // lengths first avoids building the path for rows that cannot match.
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
    // A row with a parent that is not in a list is an object member, so its key pointer is set and
    // may be read here.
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
            // The test for an empty set comes first, so no key text is built while nothing is
            // matched.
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
            // The index is -1 both when the key path has no choices and when the current value is
            // not among them.
            if (const auto choices = JsonEditorTables::instance().choices(pathOf(at).keyPath())) {
                return static_cast<int>(choices->indexOf(
                    value.is_structured() ? QString() : JsonTextForms::shown(value)));
            }
            return -1;
        case ChoiceHintRole:
            // The prefix is cut from the key path: one reading "config.outbounds.type" gives
            // "Select .type".
            return QStringLiteral("Select ") +
                   pathOf(at).keyPath().remove(QStringLiteral("config.outbounds"));
        case IndentRole:
            // The root is indented too: depth 0 gives one step and depth 2 gives three.
            return kIndentStep * (l.depth + 1);
        case FieldMinWidthRole:
            return kFieldMinWidth;
        case KeyMaxWidthRole:
            return kKeyMaxWidth;
        case ValueMaxWidthRole:
            return value.is_number() ? kNumberMaxWidth : kValueMaxWidth;
        case KeyEditingRole:
            // A member just added has its key open for editing even without an edit under way;
            // other rows need edit_ to point at their key. A read-only editor opens neither keys
            // nor values.
            return !readOnly_ && (newMember || (edit_ && edit_->key && editingRow(at)));
        case ValueEditingRole:
            return !readOnly_ && edit_ && !edit_->key && editingRow(at);
        case FocusRole:
            return editingRow(at);
        default:
            return {};
    }
}

int JsonEditorModel::rowOf(const QString& pathText) const {
    // The index from path text to row is built on the first lookup after a change, because it
    // needs the path of every row. Code that replaces lines_ must clear rowIndexValid_, or lookups
    // return rows of the old layout. A path that is not laid out gives -1.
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
        // The children of a row lie between it and its end, which is one past its last descendant.
        // A closed row ends right after itself, so a path leading below it is not found and gives
        // -1, even if the document has that value.
        const int end = line(at).end;
        while (child < end) {
            const auto& l = line(child);
            if (key != nullptr
                    ? (l.key != nullptr && *l.key == *key)
                    : (l.key == nullptr && l.index == std::get<std::size_t>(elements[i]))) {
                break;
            }
            // Jumps to the next sibling in one step. If the child at row 1 ends at 6, rows 2 to 5
            // are its descendants and the search goes on at row 6.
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
    // The row's place is kept as an index and not as a reference, since the recursive calls below
    // grow the vector and may move its storage.
    const int at = static_cast<int>(out.size());
    Line line;
    // The value, and the key when there is one, are addresses into the document and not copies, so
    // they hold only until the document changes there.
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
                // This refers to the key stored in the document, not to a temporary, which is why
                // its address may be kept in the row.
                const std::string& memberKey = it.key();
                // Only objects and lists are looked up in expanded_, so scalars are given an empty
                // path text and the cost of building one is saved.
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
    // Known only once the descendants are in place. An open root with two scalar members occupies
    // rows 0 to 2 and ends at 3.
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
        // The open state is left out on purpose: a row that was toggled stays, and its children
        // count as the rows that came or went. The parent is compared for the head alone, because
        // rows in the tail shift together with their parents.
        return a.value == b.value && a.key == b.key && a.index == b.index && a.depth == b.depth;
    };
    const std::size_t common = std::min(lines.size(), lines_.size());
    std::size_t head = 0;
    while (head < common && same(lines_[head], lines[head]) &&
           lines_[head].parent == lines[head].parent) {
        ++head;
    }
    std::size_t tail = 0;
    // The bound keeps head and tail from claiming the same row twice, which would make the counts
    // below wrong.
    while (tail < common - head &&
           same(lines_[lines_.size() - 1 - tail], lines[lines.size() - 1 - tail])) {
        ++tail;
    }
    // Opening the fourth of ten rows, with four scalar children, gives a head of 4 and a tail of
    // 6. Nothing is removed, 14 - 4 - 6 = 4 rows are inserted, and the view hears of rows 4 to 7.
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
            // A parent of -1 becomes a huge number here, so the conditions below test the signed
            // value first. A parent in the tail moves by the same distance as its child: with a
            // head of 2 and a tail that starts at 5, parent 6 becomes 3. A parent in the head
            // keeps its number.
            const auto parent = static_cast<std::size_t>(l.parent);
            if (l.parent >= 0 && parent >= tailStart) {
                l.parent = static_cast<int>(parent - tailStart + head);
            } else if (l.parent >= 0 && parent >= head) {
                // Its parent is among the rows still to come.
                l.parent = -1;
            }
            // An interim value that makes the row look childless; the complete layout put in place
            // further down brings the real ends.
            l.end = static_cast<int>(kept.size()) + 1;
            kept.push_back(l);
        }
        for (std::size_t i = 0; i < head; ++i) {
            // The ends of the head rows were counted with the rows still to be inserted, so they
            // are limited to the rows present now. Otherwise a walk over the children would run
            // past the vector.
            kept[i].end = std::min(kept[i].end, static_cast<int>(kept.size()));
        }
        // Qt takes an inclusive range: a head of 4 with 3 removed rows names rows 4 to 6. The rows
        // have to be exchanged between the begin and end calls, so that the row count agrees with
        // what the view was told.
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
        // Even when no row is added, the new layout has to replace the old one, as its addresses,
        // parents, ends and open states are the current ones.
        lines_ = std::move(lines);
    }
    rowIndexValid_ = false;
    maxDepth_ = 0;
    // Measured over the rows laid out, so levels inside closed values do not count and the depth
    // can shrink when something is closed.
    for (const auto& line : lines_) {
        maxDepth_ = std::max(maxDepth_, line.depth);
    }
    // Rows that stayed may still look different, such as one whose open state changed, and the
    // insert and remove signals say nothing about them.
    refresh();
    emit rowsRebuilt();
}

void JsonEditorModel::refresh(const QList<int>& roles) {
    // Without rows there is no valid first or last index to report.
    if (!lines_.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(lines_.size()) - 1), roles);
    }
}

// Finds the value in the document itself, so it also reaches values inside closed rows. It gives
// null when a key is missing, an index is past the end, or the path expects an object or list
// where there is something else. The pointer leads into data_ and must not be kept across changes
// to it.
Json* JsonEditorModel::find(const JsonPath& path) {
    Json* value = &data_;
    const auto& elements = path.elements();
    // The first element stands for the root and is stepped over without being compared. A path of
    // just that element returns the whole document.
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

// Collects the paths of the objects and lists below the value, but not the value's own path;
// expandAll() adds the root itself for that reason.
void JsonEditorModel::expandAllObjects(const Json& value, const QString& pathText) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.value().is_structured()) {
                auto child = childPathText(pathText, QString::fromStdString(it.key()));
                expandAllObjects(it.value(), child);
                // Inserted after the recursive call, because the move gives the text away and the
                // call still needs it.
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
    // The root's path goes as well, so a single row is left.
    expanded_.clear();
    rebuild();
}

void JsonEditorModel::toggle(int row) {
    if (row < 0 || row >= rowCount() || !line(row).value->is_structured()) {
        return;
    }
    const auto pathText = pathOf(row).text();
    // remove() reports whether the path was there, so a path that was not open is added. Paths
    // further down stay in the set: closing a value and opening it again shows its inner values
    // open as before.
    if (!expanded_.remove(pathText)) {
        expanded_.insert(pathText);
    }
    rebuild();
}

}  // namespace velqor
