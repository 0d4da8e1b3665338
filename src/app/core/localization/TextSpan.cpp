/*
 * Flattens a span tree depth first, each span's own text before its children, either as plain text
 * or as escaped markup.
 */
#include "core/localization/TextSpan.h"

namespace velqor {

QString TextSpan::toPlainText() const {
    QString out = text;
    for (const auto& child : children) {
        out += child.toPlainText();
    }
    return out;
}

QString TextSpan::toStyledText() const {
    QString inner = text.toHtmlEscaped();
    for (const auto& child : children) {
        inner += child.toStyledText();
    }
    if (link.isEmpty()) {
        return inner;
    }
    // One arg call fills both places, so a %2 inside the link target is not taken for a
    // placeholder.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), inner);
}

}  // namespace velqor
