/*
 * Finds object members whose key or string value contains the typed text and leads the tree to
 * them one at a time. search() only stores the text and starts a quiet timer; runSearch() then
 * walks data_ and fills matched_ (bare keys for highlighting), results_ (full paths) and
 * resultCount_. Moving to a result goes through scrollTo(), which adds the target's ancestors to
 * expanded_, rebuilds the rows if that changed anything, and requests the scroll after a delay.
 * getOffset() reads the same expanded_ set, so the ancestors must be opened before the offset is
 * worked out.
 */
#include "features/profile/widget/json_editor/JsonEditorModel.h"

// The search over keys and text values: the matches, the current result and
// scrolling the tree to it.

#include <algorithm>

#include "core/async/TimerScheduler.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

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
        // Only the text side is lowered, because runSearch() has already lowered the query: "TLS"
        // is found by "tls".
        const auto found =
            std::search(text.begin(), text.end(), asciiQuery.begin(), asciiQuery.end(),
                        [](char a, char b) { return asciiLower(a) == b; });
        // An empty needle is found at text.begin(), which equals text.end() when the text is empty
        // too; the second test keeps that case a match.
        return found != text.end() || asciiQuery.empty();
    }
    return QString::fromStdString(text).toLower().contains(query);
}

}  // namespace

QString JsonEditorModel::resultLabel() const {
    // No count means no search is active and gives an empty label, while a search without matches
    // has the count 0 and shows "0 results".
    return resultCount_ ? QStringLiteral("%1 results").arg(*resultCount_) : QString();
}

void JsonEditorModel::search(const QString& text) {
    searchText_ = text;
    searchTimer_ = timers_.schedule(kQuiet, [this] { runSearch(); });
}

void JsonEditorModel::runSearch() {
    // Taken before matched_ is cleared, so that rows lit by the previous search are repainted even
    // when the new one finds nothing.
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
    // Must be set before the walk, which increments the count through the optional.
    resultCount_ = 0;
    // Starts with the same element as JsonPath::root(), so the collected paths compare equal to
    // those getOffset() builds with child().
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

// Takes `query` already in lower case and appends to the results in document order. For
// {"outbounds": [{"tag": "proxy"}]} and "prox" the walk passes "outbounds", enters index 0 and
// matches "tag" through its value, giving [config, outbounds, 0, tag]. Numbers, booleans and null
// are matched by their key alone, and strings directly in a list are not tested.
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
                // A member whose key and value both match counts once.
                if (matches) {
                    ++*resultCount_;
                    matched_.insert(QString::fromStdString(key));
                    path.emplace_back(key);
                    results_.emplace_back(path);
                    path.pop_back();
                }
                // A member that matched is still searched inside, so its own result comes before
                // those below it.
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
    // Cannot wrap below zero, since an empty result list has returned above.
    const auto last = results_.size() - 1;
    // Wraps round: with three results the index goes 0, 1, 2, 0. With no current result it starts
    // at the first.
    currentResult_ = (!currentResult_ || *currentResult_ >= last) ? 0 : *currentResult_ + 1;
    emit searchChanged();
    scrollTo(*currentResult_);
}

void JsonEditorModel::searchPrevious() {
    if (results_.empty()) {
        return;
    }
    // The mirror of searchNext(): from index 0, or with no current result, it goes to the last
    // one.
    currentResult_ =
        (!currentResult_ || *currentResult_ < 1) ? results_.size() - 1 : *currentResult_ - 1;
    emit searchChanged();
    scrollTo(*currentResult_);
}

// Opens `parent` and everything above it by dropping the last element in turn: [config, outbounds,
// 0], [config, outbounds], [config]. Returns whether any of them was newly opened, so the caller
// rebuilds the rows only when needed.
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
    // A copy, because the delayed callback uses it after a later search may have cleared results_.
    const auto target = results_.at(index);
    if (updateParentObjects(target.parent())) {
        rebuild();
    }
    // Each step scrolls on its own, after the rows it opened are laid out.
    const auto id = nextScroll_++;
    scrollTimers_[id] = timers_.schedule(kScrollDelay, [this, id, target] {
        // The offset counts from 1, so row index 9 gives 10 and a position of 7 * kRowHeight,
        // leaving two rows in view above the target.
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
    // The root row is already counted, in step with the `at + 1` above.
    int n = 1;
    bool found = false;
    std::function<void(const Json&, const JsonPath&)> walk = [&](const Json& value,
                                                                 const JsonPath& path) {
        if (value.is_object()) {
            for (const auto& [key, member] : value.items()) {
                // Once the target is found, the outer levels must stop counting as the recursion
                // unwinds.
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
            // Elements are counted but not compared with the target, as the paths collected by
            // findMatchingKeys() end in a member key.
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
    // For a target that was never met, this is the number of all rows the walk counted.
    return n;
}

}  // namespace velqor
