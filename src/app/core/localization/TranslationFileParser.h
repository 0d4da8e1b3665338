#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <tl/expected.hpp>

#include "core/localization/LocaleTable.h"

namespace velqor {

// Reads a string-table data file (JSON) and checks it.
//
// The file mirrors the tree: an object per group, and per key either a string
// (a constant text) or an entry object:
//   {"@template": "Delay: {delay}ms", "@params": {"delay": "int"}}
//   {"@plural": {"zero": "", "one": "{n} day", "other": "{n} days"}, "@params": {"n": "int"}}
//   {"@rich": ["By continuing you agree to ", {"@link": "tap", "@ref":
//   "pages.about.termsAndConditions"}]}
//   {"@compose": ["Valid IP CIDR like\n", {"@ref":
//   "pages.settings.routing.routeRule.rule.validIpCidrEx"}]}
// Parameter types are "int", "text" and "any"; a link's text is its own ("@text") or another
// entry's ("@ref"). The base (English) file defines every key, its kind and its parameters and
// may hold, at its top level, "@englishOnly" (keys no other locale holds) and "@keyPathOnly"
// (groups or keys without typed accessors). A locale file holds the same keys with the same
// kinds; its entries name no parameters of their own.
class TranslationFileParser {
  public:
    // Parses the base table; the result carries the schema every locale is checked against.
    static tl::expected<LocaleTable, QStringList> parseBase(const QByteArray& json);

    // Parses one locale's table against the base table. With `requireComplete` (the build's
    // check), every key that is not English-only must be present, and composed, rich and
    // template entries must keep the shape of their English entries (what they embed, the
    // line break before an embedded example, the order and texts of links, every parameter).
    static tl::expected<LocaleTable, QStringList> parseLocale(const QByteArray& json,
                                                              const LocaleTable& base,
                                                              bool requireComplete);
};

}  // namespace velqor
