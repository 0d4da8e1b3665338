/*
 * Checks how raw engine output becomes log lines: EngineLine::split cuts what was read into lines,
 * sanitize escapes and shortens a line, and levelOf reads the level back from the result. The
 * first test sends single lines through sanitize and levelOf; the second sends chunks through
 * split, with one carry kept between them, and then through sanitize. Both compare the exact text,
 * counts of dropped bytes included.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/EngineLine.h"

// What a hostile client can make v2ray write, and what the core then logs.

namespace velqor::proxycore {
namespace {

using Level = EngineLine::Level;

// 20 characters long with its closing space; the length matters in the expected results of the cut
// lines.
const std::string kStamp = "2026/12/18 09:05:10 ";

TEST(EngineLineTest, HostileLinesAreEscapedCutAndKeepTheirOwnLevel) {
    struct Case {
        const char* name;
        std::string raw;
        std::string logged;
        Level level;
    };
    // 1,048,576 bytes. In the last case the stamp and the 11 characters of "[Info] tcp:" come
    // first, so maxLength - 31 of these letters are kept and the rest appear as a number.
    const std::string domain(1 << 20, 'a');
    // A level counts when it directly follows a date and time; anything else is info. Some
    // literals are split in two because a hex escape would otherwise swallow a following letter
    // such as c, and the one with a NUL passes its length, 16, because the text would end there
    // without it.
    const std::vector<Case> cases = {
        {"a record", kStamp + "[Warning] [42] proxy: failed",
         kStamp + "[Warning] [42] proxy: failed", Level::warning},
        {"microseconds", "2026/12/18 09:05:10.123456 [Error] x",
         "2026/12/18 09:05:10.123456 [Error] x", Level::error},
        {"debug", kStamp + "[Debug] x", kStamp + "[Debug] x", Level::debug},
        {"a level further on is the client's",
         kStamp + "[Info] [7] TCP Connect request to tcp:[Error]evil:80",
         kStamp + "[Info] [7] TCP Connect request to tcp:[Error]evil:80", Level::info},
        {"no record: no level", "[Error] forged", "[Error] forged", Level::info},
        {"a date without a level", kStamp + "[Panic] x", kStamp + "[Panic] x", Level::info},
        {"escape sequence", kStamp + "[Info] to tcp:\x1b[31mred\x1b[0m:80",
         kStamp + "[Info] to tcp:\\e[31mred\\e[0m:80", Level::info},
        {"NUL, bell, DEL and tab",
         kStamp + std::string("[Info] a\0b\x07"
                              "c\x7f"
                              "d\te",
                              16),
         kStamp + "[Info] a\\x00b\\x07c\\x7fd\\te", Level::info},
        {"carriage return and line break", kStamp + "[Info] a\rb\nc", kStamp + "[Info] a\\rb\\nc",
         Level::info},
        {"C1 control (CSI)",
         kStamp + "[Info] a\xc2\x9b"
                  "31mb",
         kStamp + "[Info] a\\xc2\\x9b31mb", Level::info},
        {"a backslash stays readable", kStamp + "[Info] a\\nb", kStamp + "[Info] a\\\\nb",
         Level::info},
        {"other text is kept", kStamp + "[Info] é ✓ 中", kStamp + "[Info] é ✓ 中", Level::info},
        {"a megabyte", kStamp + "[Info] tcp:" + domain,
         kStamp + "[Info] tcp:" + std::string(EngineLine::maxLength - kStamp.size() - 11, 'a') +
             " [" + std::to_string(domain.size() - (EngineLine::maxLength - kStamp.size() - 11)) +
             " more bytes]",
         Level::info},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto logged = EngineLine::sanitize(c.raw);
        EXPECT_EQ(logged, c.logged);
        // The note about dropped bytes comes on top of maxLength. Its fixed part is 14 characters,
        // so 32 leaves room for a number of 18 digits.
        EXPECT_LE(logged.size(), EngineLine::maxLength + 32);
        // Read from the escaped text, so escaping must leave the stamp and the level as they were.
        EXPECT_EQ(EngineLine::levelOf(logged), c.level);
    }
    // A cut never splits a character.
    const std::string wide = EngineLine::sanitize(std::string(3000, '\0') + "", 0, 10);
    EXPECT_EQ(wide, "\\x00\\x00 [2998 more bytes]");
    // The last character is three bytes long and would end at byte 5, past the limit of 4, so it
    // is dropped whole and counted as 3.
    EXPECT_EQ(EngineLine::sanitize("ab中", 0, 4), "ab [3 more bytes]");
}

TEST(EngineLineTest, AClientsLineBreakDoesNotMakeARecordOfItsOwn) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> lines;  // as logged
    };
    // A line without a stamp is joined to the record before it, with the break shown as an escape,
    // but a crash report or banner line stands alone. Empty lines before the first record vanish,
    // while one after a record stays as an escaped break.
    const std::vector<Case> cases = {
        {"two records",
         {kStamp + "[Info] a\n" + kStamp + "[Warning] b\n"},
         {kStamp + "[Info] a", kStamp + "[Warning] b"}},
        {"a forged record inside a domain",
         {kStamp + "[Info] [1] to tcp:x\n[Error] forged\x1b[2J:80\n"},
         {kStamp + "[Info] [1] to tcp:x\\n[Error] forged\\e[2J:80"}},
        {"a crash report stays apart",
         {kStamp + "[Info] a\npanic: boom\n\ngoroutine 1 [running]:\n"},
         {kStamp + "[Info] a", "panic: boom", "goroutine 1 [running]:"}},
        {"the banner stays apart",
         {"V2Ray 4.34.0 (user)\nA unified platform for anti-censorship.\n"},
         {"V2Ray 4.34.0 (user)", "A unified platform for anti-censorship."}},
        {"a line over two reads", {kStamp + "[Info] ab", "cd\r\n"}, {kStamp + "[Info] abcd"}},
        {"empty lines", {"\n\n" + kStamp + "[Info] a\n\n"}, {kStamp + "[Info] a\\n"}},
        {"an endless line is bounded as it arrives",
         {kStamp + "[Info] " + std::string(5000, 'x'), std::string(5000, 'y'), "\n"},
         {kStamp + "[Info] " + std::string(EngineLine::maxLength - kStamp.size() - 7, 'x') + " [" +
          std::to_string(10000 - (EngineLine::maxLength - kStamp.size() - 7)) + " more bytes]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds the unfinished end of one read for the next, so all reads of a case must share it:
        // "[Info] ab" and then "cd" come out as one line.
        EngineLine::Raw carry;
        std::vector<std::string> logged;
        for (const auto& read : c.reads) {
            for (const auto& line : EngineLine::split(carry, read)) {
                // The bound holds already here, before sanitize, so an endless line cannot grow in
                // memory. What was thrown away travels in dropped and is added to the note: 10000
                // letters less the maxLength - 27 kept.
                EXPECT_LE(line.text.size(), EngineLine::maxLength);
                logged.push_back(EngineLine::sanitize(line.text, line.dropped));
            }
        }
        EXPECT_EQ(logged, c.lines);
        // The last read of each case ends in a line break, so nothing may be left waiting.
        EXPECT_TRUE(carry.text.empty());
    }
}

}  // namespace
}  // namespace velqor::proxycore
