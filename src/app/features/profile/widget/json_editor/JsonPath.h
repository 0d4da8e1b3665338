#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace velqor {

// The way from the editor's root row to one row: "config" first, then member
// keys and list indices.
using JsonPathElement = std::variant<std::string, std::size_t>;

class JsonPath {
  public:
    JsonPath() = default;
    explicit JsonPath(std::vector<JsonPathElement> elements) : elements_(std::move(elements)) {}

    // The root row's path: ["config"].
    static JsonPath root();

    const std::vector<JsonPathElement>& elements() const { return elements_; }
    std::size_t size() const { return elements_.size(); }
    bool isRoot() const { return elements_.size() == 1; }
    const JsonPathElement& last() const { return elements_.back(); }

    JsonPath child(JsonPathElement element) const;
    JsonPath parent() const;

    // "[config, outbounds, 0, tls]"
    QString text() const;
    // The texts joined by ".", indices left out: "config.outbounds.tls".
    QString keyPath() const;

    static QString elementText(const JsonPathElement& element);

    bool operator==(const JsonPath& other) const = default;

  private:
    std::vector<JsonPathElement> elements_;
};

}  // namespace velqor
