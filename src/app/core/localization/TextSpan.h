#pragma once

#include <QString>
#include <vector>

namespace velqor {

// A span of a rich text: its own text (may be empty), the caller's link
// target when the span is a link, and child spans in order. A rich entry
// gives an outer span without text whose children are its text and link spans.
struct TextSpan {
    QString text;
    QString link;
    std::vector<TextSpan> children;

    // The visible text of the span and its children, in order.
    QString toPlainText() const;

    // The span as the HTML subset of Qt's styled text: every text escaped,
    // links as <a href="target">; for a QML Text with textFormat StyledText.
    QString toStyledText() const;

    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

}  // namespace velqor
