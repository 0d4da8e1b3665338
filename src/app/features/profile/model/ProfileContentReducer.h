#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace velqor {

// What the profile details page shows of a profile's configuration: only
// the outbounds a user edits and the endpoints. The rules are pure; the
// content itself carries server credentials and never reaches a log line,
// not even through an error text.
class ProfileContentReducer {
  public:
    // The content cut down to
    //   {"outbounds": <kept outbounds, compact>,"endpoints":<endpoints, compact> }
    // The kept outbounds are, in order, the elements of `outbounds` that are
    // objects with a `type` other than "selector", "urltest", "dns" and
    // "block" and a `tag` other than "direct", "bypass" and "direct-fragment".
    // An absent or non-list `outbounds` counts as an empty list; an absent
    // `endpoints` as an empty list. Fails (with a text that never quotes the
    // content) when the content is not JSON within the editor's nesting
    // limit, is not an object, or holds an `endpoints` that is not a list.
    static tl::expected<QString, QString> reduce(const QString& content);

    // The reduced text together with the document it reads as, so that the
    // editor need not read a large text a second time.
    struct Reduced {
        QString text;
        nlohmann::ordered_json document;
    };
    static tl::expected<Reduced, QString> reduceToDocument(const QString& content);

    // Whether the editor can show `content`: any JSON value within the
    // editor's nesting limit.
    static bool decodes(const QString& content);
};

}  // namespace velqor
