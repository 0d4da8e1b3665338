/*
 * Flattens a stack entry into the map QML reads, looking up the page's file on the way.
 */
#include "core/router/PageEntry.h"

#include "core/router/PageRegistry.h"

namespace velqor {

QVariantMap PageEntry::toVariant() const {
    QVariantMap parameters;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        parameters.insert(it.key(), it.value());
    }
    return {
        {QStringLiteral("key"), key},
        {QStringLiteral("name"), route.name},
        {QStringLiteral("page"), route.page},
        {QStringLiteral("url"), PageRegistry::pageUrl(route.page)},
        {QStringLiteral("transition"), route.transition ? enumName(*route.transition) : QString()},
        {QStringLiteral("params"), parameters},
        {QStringLiteral("location"), location},
        {QStringLiteral("focusScope"), route.focusScope},
    };
}

}  // namespace velqor
