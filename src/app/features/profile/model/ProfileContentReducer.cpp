/*
 * Parses a profile's content under a bound, filters its outbounds, takes its endpoints over as
 * they are, and returns the result as text and as a document. reduce runs reduceToDocument and
 * drops the document, while decodes stops after the parse. Errors raised here name only the JSON
 * type that was found, which keeps the content out of them.
 */
#include "features/profile/model/ProfileContentReducer.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

// Outbounds the core makes by itself around the user's servers.
constexpr std::array<std::string_view, 4> kGeneratedTypes{"selector", "urltest", "dns", "block"};
constexpr std::array<std::string_view, 3> kGeneratedTags{"direct", "bypass", "direct-fragment"};

// A missing or non-string value counts as no match, so an outbound without a tag is not dropped on
// account of its tag. The is_string() check also has to come before get_ref, which throws on
// another type.
template <std::size_t N>
bool holdsOneOf(const Json& object, const char* key, const std::array<std::string_view, N>& words) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return false;
    }
    const auto& text = it->get_ref<const std::string&>();
    for (const auto word : words) {
        if (text == word) {
            return true;
        }
    }
    return false;
}

// An outbound has to pass both lists: type "urltest" is dropped whatever its tag, and type "vless"
// with tag "direct" is dropped for the tag. A type that is present but not a string, such as 7,
// passes.
bool isUserOutbound(const Json& outbound) {
    if (!outbound.is_object()) {
        return false;
    }
    const auto type = outbound.find("type");
    if (type == outbound.end() || type->is_null()) {
        return false;
    }
    return !holdsOneOf(outbound, "type", kGeneratedTypes) &&
           !holdsOneOf(outbound, "tag", kGeneratedTags);
}

}  // namespace

tl::expected<QString, QString> ProfileContentReducer::reduce(const QString& content) {
    auto reduced = reduceToDocument(content);
    if (!reduced) {
        return tl::make_unexpected(reduced.error());
    }
    return std::move(reduced->text);
}

tl::expected<ProfileContentReducer::Reduced, QString> ProfileContentReducer::reduceToDocument(
    const QString& content) {
    auto parsed = platform::BoundedJson::parseOrdered(content.toStdString());
    if (!parsed) {
        return tl::make_unexpected(parsed.error());
    }
    Json& document = *parsed;
    if (!document.is_object()) {
        return tl::make_unexpected(QStringLiteral("the content is a %1, not an object")
                                       .arg(platform::BoundedJson::typeName(document)));
    }
    Json kept = Json::array();
    if (const auto outbounds = document.find("outbounds");
        outbounds != document.end() && outbounds->is_array()) {
        // The parsed content is not needed afterwards: the kept outbounds
        // move over.
        for (auto& outbound : *outbounds) {
            if (isUserOutbound(outbound)) {
                kept.push_back(std::move(outbound));
            }
        }
    }
    Json endpoints = Json::array();
    // Stricter than for outbounds: an endpoints member that is present but not a list, null
    // included, fails the whole reduction instead of counting as empty.
    if (const auto found = document.find("endpoints"); found != document.end()) {
        if (!found->is_array()) {
            return tl::make_unexpected(QStringLiteral("\"endpoints\" is a %1, not a list")
                                           .arg(platform::BoundedJson::typeName(*found)));
        }
        endpoints = std::move(*found);
    }
    // Parsed text is valid UTF-8, so dumping cannot fail on it.
    const std::string text =
        "{\"outbounds\": " + kept.dump() + ",\"endpoints\":" + endpoints.dump() + " }";
    // What the text reads as: the two members in this order.
    Json reduced = Json::object();
    // These moves have to follow the dump() calls above, which still read both arrays.
    reduced["outbounds"] = std::move(kept);
    reduced["endpoints"] = std::move(endpoints);
    return Reduced{QString::fromStdString(text), std::move(reduced)};
}

bool ProfileContentReducer::decodes(const QString& content) {
    return platform::BoundedJson::parseOrdered(content.toStdString()).has_value();
}

}  // namespace velqor
