#pragma once

#include <QString>
#include <string_view>

namespace velqor {

// What is wrong with JSON text that the editor could not read, and where, for
// the line under its toolbar: "Line 3, column 14: unexpected end of input;
// expected '[', '{', or a literal". Columns count characters, not bytes. The
// text is the user's own and is shown only to them; even so a long token is
// never quoted back.
class JsonParseProblem {
  public:
    // Empty when `text` reads as JSON within the shared nesting limit.
    static QString describe(std::string_view text);
};

}  // namespace velqor
