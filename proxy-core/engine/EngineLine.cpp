/*
 * Splits raw engine output into records and makes them fit for a log. split gathers bytes until a
 * newline, keeps an unfinished line in carry for the next call and joins continuation lines to the
 * dated record before them. Text beyond the limit is counted in dropped rather than stored, and
 * sanitize can report that count. levelOf and messageOf read the date and level prefix of a line.
 */
#include "engine/EngineLine.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace velqor::proxycore {

namespace {

// "2006/01/02 15:04:05" and, where the engine writes them, microseconds.
std::size_t dateTimeLength(std::string_view line) {
    // A d stands for any digit and the rest must match exactly; ranges are not checked. Six
    // fractional digits give a length of 19 + 7 = 26.
    static constexpr std::string_view kShape = "dddd/dd/dd dd:dd:dd";
    if (line.size() < kShape.size()) {
        return 0;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) {
            return 0;
        }
    }
    std::size_t end = kShape.size();
    if (end < line.size() && line[end] == '.') {
        std::size_t digits = end + 1;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) {
            ++digits;
        }
        if (digits == end + 1) {
            return 0;
        }
        end = digits;
    }
    return end;
}

struct Prefix {
    std::string_view text;
    EngineLine::Level level;
};

// The spaces belong to the text, so messageOf removes them along with the level.
constexpr std::array<Prefix, 4> kLevels = {{
    {" [Debug] ", EngineLine::Level::debug},
    {" [Info] ", EngineLine::Level::info},
    {" [Warning] ", EngineLine::Level::warning},
    {" [Error] ", EngineLine::Level::error},
}};

// The level's part of the prefix right after the date, or none.
const Prefix* prefixOf(std::string_view line) {
    const std::size_t at = dateTimeLength(line);
    if (at == 0) {
        return nullptr;
    }
    const auto rest = line.substr(at);
    for (const auto& prefix : kLevels) {
        if (rest.substr(0, prefix.text.size()) == prefix.text) {
            return &prefix;
        }
    }
    return nullptr;
}

// The length of the UTF-8 sequence starting at `at` when it is a C1
// control character (U+0080 to U+009F), else 0.
std::size_t c1Length(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2 &&
                   static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[at + 1]) <= 0x9F
               ? 2
               : 0;
}

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// The Go runtime's own report of a crash, written to the same output.
bool beginsACrash(std::string_view line) {
    return line.rfind("panic: ", 0) == 0 || line.rfind("fatal error: ", 0) == 0;
}

// Stores what fits and counts the rest: with limit 10, 8 bytes held and 5 arriving, 2 are stored
// and 3 are added to dropped.
void appendLimited(EngineLine::Raw& line, std::string_view text, std::size_t limit) {
    const std::size_t room = line.text.size() < limit ? limit - line.text.size() : 0;
    line.text.append(text.substr(0, room));
    line.dropped += text.size() > room ? text.size() - room : 0;
}

}  // namespace

// limit covers the escaped text, not the closing note. For a, b, newline, c, d and limit 4, the
// output is ab\n followed by [2 more bytes].
std::string EngineLine::sanitize(std::string_view raw, std::size_t dropped, std::size_t limit) {
    std::string out;
    out.reserve(std::min(raw.size(), limit) + 16);
    std::size_t at = 0;
    while (at < raw.size()) {
        const auto byte = static_cast<unsigned char>(raw[at]);
        std::string piece;
        std::size_t used = 1;
        // Tested first, as 0xC2 would otherwise pass as the start of an ordinary character.
        if (const std::size_t c1 = c1Length(raw, at); c1 != 0) {
            appendHex(piece, byte);
            appendHex(piece, static_cast<unsigned char>(raw[at + 1]));
            used = c1;
        } else if (byte == '\n') {
            piece = "\\n";
        } else if (byte == '\r') {
            piece = "\\r";
        } else if (byte == '\t') {
            piece = "\\t";
        } else if (byte == 0x1B) {
            piece = "\\e";
        } else if (byte == '\\') {
            // Doubled, so that a backslash in the input cannot be mistaken for an escape written
            // here.
            piece = "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHex(piece, byte);
        } else {
            // A whole UTF-8 character at a time, so that a cut never splits one.
            if (byte >= 0xC0) {
                while (at + used < raw.size() &&
                       (static_cast<unsigned char>(raw[at + used]) & 0xC0) == 0x80 && used < 4) {
                    ++used;
                }
            }
            piece.assign(raw.substr(at, used));
        }
        if (out.size() + piece.size() > limit) {
            break;
        }
        out += piece;
        at += used;
    }
    const std::size_t left = raw.size() - at + dropped;
    if (left > 0) {
        out += " [" + std::to_string(left) + " more bytes]";
    }
    return out;
}

EngineLine::Level EngineLine::levelOf(std::string_view line) {
    const auto* prefix = prefixOf(line);
    return prefix != nullptr ? prefix->level : Level::info;
}

// The date alone decides: a dated line without a known level is a record too, at level info and
// with its whole text as the message.
bool EngineLine::isRecord(std::string_view line) {
    return dateTimeLength(line) != 0;
}

std::string_view EngineLine::messageOf(std::string_view line) {
    const auto* prefix = prefixOf(line);
    return prefix != nullptr ? line.substr(dateTimeLength(line) + prefix->text.size()) : line;
}

std::vector<EngineLine::Raw> EngineLine::split(Raw& carry, std::string_view chunk,
                                               std::size_t limit) {
    std::vector<Raw> lines;
    // Local to the call and true only once a record is in lines, which keeps lines.back() below
    // valid.
    bool afterRecord = false;
    while (!chunk.empty()) {
        const auto end = chunk.find('\n');
        appendLimited(carry, chunk.substr(0, end), limit);
        if (end == std::string_view::npos) {
            break;
        }
        chunk.remove_prefix(end + 1);
        Raw line = std::move(carry);
        carry = Raw{};
        // If bytes were dropped, the last one kept is not the end of the line, so a \r there is
        // content.
        if (line.dropped == 0 && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
        }
        // A crash report starts its own entry although it has no date; the undated lines after it
        // are not joined either, because afterRecord turns false.
        if (afterRecord && !isRecord(line.text) && !beginsACrash(line.text)) {
            auto& record = lines.back();
            appendLimited(record, "\n", limit);
            appendLimited(record, line.text, limit);
            record.dropped += line.dropped;
            continue;
        }
        // Blank lines are skipped here, but within a record they were kept above as a newline.
        if (line.text.empty() && line.dropped == 0) {
            continue;
        }
        afterRecord = isRecord(line.text);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace velqor::proxycore
