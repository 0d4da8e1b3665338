#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velqor::proxycore {

// What the core makes of the engine's output. v2ray writes records of the
// form "2006/01/02 15:04:05 [Warning] message", and some of them quote what
// a client sent (a SOCKS domain, a URL) byte for byte: a line break, an
// escape sequence or a megabyte of it. Every line is therefore made safe
// before anyone logs it (control characters escaped, cut to `maxLength`),
// and its level is read only from the record's own prefix at its start,
// never from text further on.
class EngineLine {
  public:
    enum class Level { debug, info, warning, error };

    // Bytes of a line kept before it is cut.
    static constexpr std::size_t maxLength = 2048;

    // One line as read: its first bytes, and how many more it had.
    struct Raw {
        std::string text;
        std::size_t dropped = 0;
    };

    // `raw` with every control character (C0, DEL, and C1 in UTF-8)
    // written as \n, \r, \t, \e or \xHH and a backslash as \\, cut at a
    // character boundary so that it stays within `limit` bytes, followed by
    // the number of bytes left out (those cut here and `dropped`).
    static std::string sanitize(std::string_view raw, std::size_t dropped = 0,
                                std::size_t limit = maxLength);

    // The level of a record's prefix; info for anything else (the banner,
    // text that is not a record).
    static Level levelOf(std::string_view line);
    // Whether the line starts with a record's date and time.
    static bool isRecord(std::string_view line);
    // The record's message after its prefix; the whole line when it has none.
    static std::string_view messageOf(std::string_view line);

    // Splits what one read gave into lines: `carry` holds an unfinished
    // line from the read before and keeps the one this read ends in; no line
    // keeps more than `limit` bytes. A line that is not a record and follows
    // a record of the same read is part of that record (the engine writes a
    // record at once; the line break is one a client put into it) and is
    // joined to it by that line break, which `sanitize` then escapes; the
    // runtime's crash report ("panic: ", "fatal error: ") starts lines of
    // its own. Empty lines on their own are dropped.
    static std::vector<Raw> split(Raw& carry, std::string_view chunk,
                                  std::size_t limit = maxLength);
};

}  // namespace velqor::proxycore
