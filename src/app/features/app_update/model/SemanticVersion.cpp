/*
 * Parses version text and orders the results. parse checks the overall shape with versionPattern,
 * then converts the numbers and splits the pre-release part into identifiers. operator<=> compares
 * the three numbers first and then those identifiers through compareIdentifiers, and equality in
 * the header rests on it, so both agree.
 */
#include "features/app_update/model/SemanticVersion.h"

#include <QRegularExpression>
#include <algorithm>

namespace velqor {

namespace {
const QString kEmptyVersion = QStringLiteral("Cannot parse empty string into version");
const QString kMalformedVersion = QStringLiteral("Not a properly formatted version string");

// Identifiers of letters, digits and hyphens, separated by single dots.
const QRegularExpression& versionPattern() {
    // The first group accepts any mix of digits and dots, so "1..2" and ".5" match here; parse
    // refuses them when it meets an empty piece.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([0-9.]+)(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?(?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$)"));
    return pattern;
}

bool isNumeric(const QString& identifier) {
    // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts.
    for (const QChar c : identifier) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return !identifier.isEmpty();
}

// Numeric identifiers by value without overflow: a longer run of digits
// (leading zeros stripped) is the larger number.
std::strong_ordering compareNumeric(const QString& a, const QString& b) {
    auto strip = [](const QString& text) {
        qsizetype start = 0;
        // Stops before the last character, so "000" becomes "0" and not an empty string.
        while (start + 1 < text.size() && text.at(start) == QLatin1Char('0')) {
            ++start;
        }
        return text.mid(start);
    };
    const QString left = strip(a);
    const QString right = strip(b);
    // "010" against "9" compares as "10" against "9": two digits beat one. At equal length, text
    // order and numeric order are the same.
    if (left.size() != right.size()) {
        return left.size() <=> right.size();
    }
    const int order = QString::compare(left, right, Qt::CaseSensitive);
    return order <=> 0;
}

// Two numeric identifiers compare by value, so "2" is below "11"; a numeric one ranks below one
// with letters. Others compare as text, which puts "rc10" below "rc2".
std::strong_ordering compareIdentifiers(const QString& a, const QString& b) {
    const bool aNumeric = isNumeric(a);
    const bool bNumeric = isNumeric(b);
    if (aNumeric && bNumeric) {
        return compareNumeric(a, b);
    }
    if (aNumeric != bNumeric) {
        return aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // Character codes, as plain text comparison of UTF-16 units.
    return QString::compare(a, b, Qt::CaseSensitive) <=> 0;
}
}  // namespace

tl::expected<SemanticVersion, QString> SemanticVersion::parse(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return tl::unexpected(kEmptyVersion);
    }
    const auto match = versionPattern().match(text);
    if (!match.hasMatch()) {
        return tl::unexpected(kMalformedVersion);
    }
    const QStringList numbers = match.captured(1).split(QLatin1Char('.'));
    SemanticVersion version;
    qint64* targets[] = {&version.major_, &version.minor_, &version.patch_};
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // Checked before the skip below, so "1.2.3." is refused although a fourth number would be
        // ignored.
        if (numbers.at(i).isEmpty()) {
            return tl::unexpected(kMalformedVersion);
        }
        if (i >= 3) {
            continue;
        }
        bool ok = false;
        // A number beyond the qint64 range fails the conversion and makes the text malformed.
        // Numbers past the patch are never converted, so their size does not matter.
        const qint64 value = numbers.at(i).toLongLong(&ok);
        if (!ok) {
            return tl::unexpected(kMalformedVersion);
        }
        *targets[i] = value;
    }
    // Splitting an absent part would give a list with one empty string, and the version would then
    // count as a pre-release.
    if (match.hasCaptured(2)) {
        version.preRelease_ = match.captured(2).split(QLatin1Char('.'));
    }
    version.build_ = match.captured(3);
    return version;
}

QString SemanticVersion::toString() const {
    QString text = QStringLiteral("%1.%2.%3").arg(major_).arg(minor_).arg(patch_);
    if (!preRelease_.isEmpty()) {
        text += QLatin1Char('-') + preRelease_.join(QLatin1Char('.'));
    }
    if (!build_.isEmpty()) {
        text += QLatin1Char('+') + build_;
    }
    return text;
}

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
    if (auto order = major_ <=> other.major_; order != 0) {
        return order;
    }
    if (auto order = minor_ <=> other.minor_; order != 0) {
        return order;
    }
    if (auto order = patch_ <=> other.patch_; order != 0) {
        return order;
    }
    // A release ranks above any of its pre-releases.
    if (preRelease_.isEmpty() || other.preRelease_.isEmpty()) {
        // Compares two bools, with true the greater: "1.0.0" against "1.0.0-rc" is true against
        // false, so greater. Two releases come out equal.
        return preRelease_.isEmpty() <=> other.preRelease_.isEmpty();
    }
    const qsizetype common = std::min(preRelease_.size(), other.preRelease_.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (auto order = compareIdentifiers(preRelease_.at(i), other.preRelease_.at(i));
            order != 0) {
            return order;
        }
    }
    // With all shared identifiers equal, the longer list ranks higher: "1.0.0-alpha" is below
    // "1.0.0-alpha.1".
    return preRelease_.size() <=> other.preRelease_.size();
}

}  // namespace velqor
