#pragma once

#include <string_view>

namespace velqor::platform {

// The nesting scan shared by the app's and the core's readers of outside
// JSON; it needs nothing but the standard library, so the core can use it.
class JsonNesting {
  public:
    // The deepest nesting of objects and arrays in `text`, strings skipped;
    // counting stops once it passes `stopAfter`.
    static int depth(std::string_view text, int stopAfter) {
        int depth = 0;
        int deepest = 0;
        bool inString = false;
        bool escaped = false;
        for (const char c : text) {
            if (inString) {
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    inString = false;
                }
                continue;
            }
            if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > stopAfter) {
                        return deepest;
                    }
                }
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
        }
        return deepest;
    }
};

}  // namespace velqor::platform
