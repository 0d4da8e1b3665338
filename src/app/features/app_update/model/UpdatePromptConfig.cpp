/*
 * Builds the appcast address from a base and two checked path segments, giving an empty QUrl
 * instead of an error when a part is unusable.
 */
#include "features/app_update/model/UpdatePromptConfig.h"

#include <algorithm>

namespace velqor {

namespace {

// A repository owner or name as one path segment: [A-Za-z0-9_.-]+.
bool isSegment(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'.' || c == u'-';
    });
}

}  // namespace

QUrl UpdatePromptConfig::appcastAt(const QString& rawBase, const QString& owner,
                                   const QString& name) {
    // isSegment lets dots through, so the leading-dot test is what refuses "." and ".."; it
    // refuses names such as ".tool" as well.
    if (rawBase.isEmpty() || !isSegment(owner) || !isSegment(name) ||
        owner.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('.'))) {
        return {};
    }
    QString base = rawBase;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    const QUrl url(QStringLiteral("%1/%2/%3/main/appcast.xml").arg(base, owner, name));
    return url.isValid() ? url : QUrl();
}

}  // namespace velqor
