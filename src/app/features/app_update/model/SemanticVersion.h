#pragma once

#include <QString>
#include <QStringList>
#include <compare>
#include <tl/expected.hpp>

namespace velqor {

// A version number ordered by Semantic Versioning 2.0.0 precedence.
//
// Read from "<numbers>[-<pre-release>][+<build>]": the numbers are digits
// separated by dots (a missing minor or patch counts as 0, numbers past the
// patch are ignored); the pre-release and build parts are dot-separated
// identifiers of letters, digits and hyphens. The build part is kept but
// never counts in comparisons.
class SemanticVersion {
  public:
    // The version, or the error text: "Cannot parse empty string into
    // version" for empty or blank text, "Not a properly formatted version
    // string" for anything else that does not read (surrounding spaces and a
    // "v" prefix included).
    static tl::expected<SemanticVersion, QString> parse(const QString& text);

    qint64 majorNumber() const { return major_; }
    qint64 minorNumber() const { return minor_; }
    qint64 patchNumber() const { return patch_; }
    const QStringList& preRelease() const { return preRelease_; }
    const QString& build() const { return build_; }

    // "<major>.<minor>.<patch>[-<pre-release>][+<build>]".
    QString toString() const;

    // Precedence; equal versions may differ in their build parts.
    std::strong_ordering operator<=>(const SemanticVersion& other) const;
    bool operator==(const SemanticVersion& other) const {
        return (*this <=> other) == std::strong_ordering::equal;
    }

  private:
    qint64 major_ = 0;
    qint64 minor_ = 0;
    qint64 patch_ = 0;
    QStringList preRelease_;
    QString build_;
};

}  // namespace velqor
