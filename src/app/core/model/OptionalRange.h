#pragma once

#include <QHashFunctions>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <tl/expected.hpp>

namespace velqor {

// An integer range whose bounds may each be absent. Its text form is
// "<min>-<max>", a single number when only one bound is present, or "" when
// none is; "-" separates the bounds, so a negative bound cannot be written.
class OptionalRange {
  public:
    OptionalRange() = default;
    OptionalRange(std::optional<qint64> min, std::optional<qint64> max) : min_(min), max_(max) {}

    const std::optional<qint64>& min() const { return min_; }
    const std::optional<qint64>& max() const { return max_; }

    // "<min>-<max>", the present bound alone, or "".
    QString format() const;

    // `format()`, or `notSetText` (the string tree's `common.notSet`) when
    // that is empty.
    QString present(const QString& notSetText) const;

    // Splits at every "-": one part is `min` alone ("" gives the empty range
    // only with `allowEmpty`), two parts are `min` and `max` (their order is
    // not checked), anything else fails with "Invalid range: <text>". Each
    // part is a decimal integer; white space around it is ignored.
    static tl::expected<OptionalRange, QString> parse(const QString& text, bool allowEmpty = false);
    static std::optional<OptionalRange> tryParse(const QString& text, bool allowEmpty = false);

    // The encoding of a range on its own: {"min": <n or null>, "max": <n or null>}.
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const OptionalRange&, const OptionalRange&) = default;

  private:
    std::optional<qint64> min_;
    std::optional<qint64> max_;
};

size_t qHash(const OptionalRange& range, size_t seed = 0) noexcept;

}  // namespace velqor

template <>
struct std::hash<velqor::OptionalRange> {
    size_t operator()(const velqor::OptionalRange& range) const noexcept {
        return velqor::qHash(range);
    }
};
