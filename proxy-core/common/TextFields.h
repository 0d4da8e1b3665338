#pragma once

#include <cstddef>
#include <string_view>

namespace velqor::proxycore {

// Profile content is taken as views into the one copy the caller holds:
// a body of the size limit (a single line of megabytes, or millions of
// lines) is not copied once more for each step.
struct TextFields {
    // `text` without the blanks and line ends around it.
    static std::string_view trim(std::string_view text) {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) {
            return {};
        }
        const auto last = text.find_last_not_of(" \t\r\n");
        return text.substr(first, last - first + 1);
    }

    // Calls `take` with each piece of `text` between the separators, in
    // order.
    template <class Take>
    static void each(std::string_view text, char separator, Take take) {
        for (std::size_t start = 0;;) {
            const auto end = text.find(separator, start);
            take(text.substr(start,
                             end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) {
                return;
            }
            start = end + 1;
        }
    }
};

}  // namespace velqor::proxycore
