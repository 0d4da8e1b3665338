#pragma once

#include <QString>

namespace velqor::accountservice {

// The plain e-mail addresses this service accepts: ASCII, one "@", a local
// part of visible characters without quoting, and a domain of at least two
// dot-separated labels of letters, digits and inner hyphens; 254 characters
// at most. Nothing it accepts can break a console line.
class EmailAddress {
  public:
    static bool isValid(const QString& address);
    // The form under which an address is looked up: lower case.
    static QString key(const QString& address) { return address.toLower(); }
};

}  // namespace velqor::accountservice
