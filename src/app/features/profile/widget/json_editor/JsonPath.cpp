/*
 * Builds and prints paths into the editor's document. child() and parent() work on a copy and
 * leave the original as it was, so a path can be kept while a walk goes on. text() keeps the
 * indices and is what the search stores in the expanded set, while keyPath() drops them.
 */
#include "features/profile/widget/json_editor/JsonPath.h"

#include <QStringList>

namespace velqor {

JsonPath JsonPath::root() {
    return JsonPath({JsonPathElement(std::string("config"))});
}

JsonPath JsonPath::child(JsonPathElement element) const {
    auto elements = elements_;
    elements.push_back(std::move(element));
    return JsonPath(std::move(elements));
}

JsonPath JsonPath::parent() const {
    auto elements = elements_;
    // The parent of an empty path is again empty.
    if (!elements.empty()) {
        elements.pop_back();
    }
    return JsonPath(std::move(elements));
}

QString JsonPath::elementText(const JsonPathElement& element) {
    if (const auto* key = std::get_if<std::string>(&element)) {
        return QString::fromStdString(*key);
    }
    return QString::number(std::get<std::size_t>(element));
}

QString JsonPath::text() const {
    QString out = QStringLiteral("[");
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (i > 0) {
            out += QStringLiteral(", ");
        }
        out += elementText(elements_[i]);
    }
    return out + QLatin1Char(']');
}

QString JsonPath::keyPath() const {
    QStringList keys;
    for (const auto& element : elements_) {
        // With indices skipped, members of different list elements share one key path.
        if (const auto* key = std::get_if<std::string>(&element)) {
            keys << QString::fromStdString(*key);
        }
    }
    return keys.join(QLatin1Char('.'));
}

}  // namespace velqor
