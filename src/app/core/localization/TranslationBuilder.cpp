/*
 * Checks the named arguments against the entry's declared parameters, gathers them by position,
 * and hands them to the source's method for the entry's kind. The first missing or unusable
 * argument ends the call with an error text, so the source is called only with a complete set.
 * Extra arguments are ignored.
 */
#include "core/localization/TranslationBuilder.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace velqor {

tl::expected<TranslationResult, QString> TranslationBuilder::operator()(
    const TranslationArgs& args) const {
    // Both lists follow the declared parameter order, and links are gathered apart from values, so
    // a link's position counts links only.
    std::vector<QString> values;
    std::vector<SpanBuilder> links;
    qint64 count = 0;
    std::optional<double> fractionalCount;
    for (const auto& parameter : parameters()) {
        if (parameter.type == TranslationParameter::Type::link) {
            const auto* builder = args.linkBuilder(parameter.name);
            // An empty std::function is treated as missing, since calling it later would throw.
            if (builder == nullptr || !*builder) {
                return tl::unexpected(QStringLiteral("missing link [%1]").arg(parameter.name));
            }
            links.push_back(*builder);
            continue;
        }
        const auto* value = args.value(parameter.name);
        if (value == nullptr || !value->isValid()) {
            return tl::unexpected(QStringLiteral("missing parameter [%1]").arg(parameter.name));
        }
        if (parameter.type == TranslationParameter::Type::integer) {
            bool ok = false;
            const double asDouble = value->toDouble(&ok);
            // A plural entry also takes a count with a fraction; a template
            // shows whole numbers only.
            const bool fraction = ok && std::isfinite(asDouble) && asDouble != std::trunc(asDouble);
            // For a plural, 1.5 is kept as a fractional count, while 2.0 has no fraction and goes
            // on as the whole number 2.
            if (fraction && kind() == TranslationKind::plural) {
                fractionalCount = asDouble;
                values.push_back(QString::number(asDouble, 'g', QLocale::FloatingPointShortest));
                continue;
            }
            count = value->toLongLong(&ok);
            // The conversion can succeed on 2.5 by rounding it, so the fraction test is applied
            // separately to make a template refuse such a value.
            ok = ok && !fraction;
            if (!ok) {
                return tl::unexpected(
                    QStringLiteral("parameter [%1] is not a whole number").arg(parameter.name));
            }
            values.push_back(QString::number(count));
        } else {
            values.push_back(value->toString());
        }
    }
    switch (kind()) {
        case TranslationKind::parameterised:
            return source_.format(key_, values);
        case TranslationKind::plural:
            return fractionalCount ? source_.plural(key_, *fractionalCount)
                                   : source_.plural(key_, count);
        case TranslationKind::rich:
            return source_.rich(key_, links);
        case TranslationKind::text:
        case TranslationKind::composed:
            return source_.text(key_);
    }
    return tl::unexpected(QStringLiteral("unknown entry kind"));
}

}  // namespace velqor
