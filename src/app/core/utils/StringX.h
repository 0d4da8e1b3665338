#pragma once

#include <QStringView>
#include <Qt>
#include <optional>

namespace velqor {

// Text helpers shared by the views.
class StringX {
  public:
    // The writing direction a text reads in, by the common word-count
    // estimate: the text is split at runs of white space; a word counts when
    // it holds a strongly directional letter, except words that begin with
    // "http://"; a counted word is right to left when its first strongly
    // directional letter is (Arabic, Hebrew and the like). The text is right
    // to left when those words are more than 40 % of the counted ones, left
    // to right otherwise (also when no word counts, as for digits alone).
    // Empty text has no direction of its own: none.
    static std::optional<Qt::LayoutDirection> textDirection(QStringView text);
};

}  // namespace velqor
