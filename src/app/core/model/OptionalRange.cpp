/*
 * Parses, prints, serialises and hashes a range of whole numbers whose bounds are optional.
 * parse() splits the text at hyphens and reads each part with parseDecimal(); tryParse() does the
 * same but drops the error text.
 */
#include "core/model/OptionalRange.h"

#include <QStringList>

namespace velqor {

namespace {

// A decimal integer with an optional "+" sign, white space around it
// ignored; nothing else (no hexadecimal, no fraction, no overflow).
std::optional<qint64> parseDecimal(QStringView text) {
    QStringView digits = text.trimmed();
    if (digits.startsWith(u'+')) {
        digits = digits.mid(1);
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    // toLongLong() accepts a sign of its own, so without this check "++5" would pass as 5.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Digits alone can still overflow: 9223372036854775808 is one past the largest qint64 and
    // gives nothing.
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

QString OptionalRange::format() const {
    QStringList parts;
    if (min_) {
        parts << QString::number(*min_);
    }
    if (max_) {
        parts << QString::number(*max_);
    }
    // A missing bound adds no part, so 10 and 20 give "10-20", and a range without bounds gives
    // the empty text that present() tests for.
    return parts.join(u'-');
}

QString OptionalRange::present(const QString& notSetText) const {
    const QString text = format();
    return text.isEmpty() ? notSetText : text;
}

tl::expected<OptionalRange, QString> OptionalRange::parse(const QString& text, bool allowEmpty) {
    // Each hyphen separates, so a minus sign cannot be read: "-5" splits into an empty part and
    // "5", and fails on the empty one.
    const auto parts = QStringView(text).split(u'-');
    const auto number = [&text](QStringView part) -> tl::expected<qint64, QString> {
        if (const auto value = parseDecimal(part)) {
            return *value;
        }
        return tl::unexpected(
            QStringLiteral("Invalid number [%1] in range: %2").arg(part.toString(), text));
    };
    if (parts.size() == 1) {
        // The part is not trimmed here, so a text of spaces is an error even with allowEmpty.
        if (parts.first().isEmpty() && allowEmpty) {
            return OptionalRange();
        }
        // A single number is the lower bound: "5" gives min 5 and no max. map() passes an error
        // through unchanged.
        return number(parts.first()).map([](qint64 min) {
            return OptionalRange(min, std::nullopt);
        });
    }
    if (parts.size() == 2) {
        const auto min = number(parts.at(0));
        if (!min) {
            return tl::unexpected(min.error());
        }
        const auto max = number(parts.at(1));
        if (!max) {
            return tl::unexpected(max.error());
        }
        return OptionalRange(*min, *max);
    }
    // Three or more parts, as in "1-2-3".
    return tl::unexpected(QStringLiteral("Invalid range: %1").arg(text));
}

std::optional<OptionalRange> OptionalRange::tryParse(const QString& text, bool allowEmpty) {
    auto parsed = parse(text, allowEmpty);
    if (!parsed) {
        return std::nullopt;
    }
    return *parsed;
}

nlohmann::ordered_json OptionalRange::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // A missing bound is written as null, so both keys are present in the object.
    json["min"] = min_ ? nlohmann::ordered_json(*min_) : nlohmann::ordered_json();
    json["max"] = max_ ? nlohmann::ordered_json(*max_) : nlohmann::ordered_json();
    return json;
}

size_t qHash(const OptionalRange& range, size_t seed) noexcept {
    const auto bound = [](const std::optional<qint64>& value) {
        // A set bound gives an odd number and a missing one gives 0, so the two differ even when
        // qHash() returns 0, which becomes 1. Overflow in the doubling keeps the result odd.
        return value ? ::qHash(*value) * 2 + 1 : size_t{0};
    };
    return qHashMulti(seed, bound(range.min()), bound(range.max()));
}

}  // namespace velqor
