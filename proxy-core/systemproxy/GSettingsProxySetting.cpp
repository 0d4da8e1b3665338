/*
 * Reads and writes GNOME's proxy keys by running `gsettings` as a child process. `read` lists
 * schemas and picks out the values asked for; `write` sets entries one by one in the order given.
 * Value text passes through both unchanged, so what was read can later be written back. A failed
 * command ends either method, with `failureOf` choosing the text to report.
 */
#include "systemproxy/GSettingsProxySetting.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "systemproxy/CommandRunner.h"

namespace velqor::proxycore {

namespace {

// The first line of what a failed `gsettings` call said, or its exit status.
std::string failureOf(const CommandRunner::Outcome& outcome) {
    // A program that did not start or overran its limit is described in `error`, which therefore
    // goes before anything it printed.
    if (!outcome.started || !outcome.error.empty()) {
        return outcome.error;
    }
    std::string text = outcome.err;
    if (const auto end = text.find('\n'); end != std::string::npos) {
        text.resize(end);
    }
    return text.empty() ? "gsettings exited with status " + std::to_string(outcome.exitCode)
                        : "gsettings: " + text;
}

const std::string kProxySchema = "org.gnome.system.proxy";

}  // namespace

std::vector<DesktopSettingEntry> GSettingsProxySetting::pointedAt(int port) const {
    return keysPointedAt(port);
}

// The single quotes are part of the GVariant text and reach the tool as written, as no shell is
// there to strip them; the port is a bare number.
std::vector<DesktopSettingEntry> GSettingsProxySetting::keysPointedAt(int port) {
    const std::string host = "'127.0.0.1'";
    const std::string number = std::to_string(port);
    return {
        {kProxySchema + ".http", "host", host},  {kProxySchema + ".http", "port", number},
        {kProxySchema + ".https", "host", host}, {kProxySchema + ".https", "port", number},
        {kProxySchema + ".socks", "host", host}, {kProxySchema + ".socks", "port", number},
        {kProxySchema, "mode", "'manual'"},
    };
}

tl::expected<std::vector<DesktopSettingEntry>, std::string> GSettingsProxySetting::read(
    const std::vector<DesktopSettingEntry>& keys) {
    // "<schema> <key> <value>" lines; a schema's listing holds its children's
    // keys too, so one call usually covers every key asked for.
    std::map<std::pair<std::string, std::string>, std::string> listed;
    // Schemas already covered by a listing; only the presence of a name counts, not the bool.
    std::map<std::string, bool> schemas;
    for (const auto& entry : keys) {
        // The order of `keys` decides how many listings run. A parent listed first marks its
        // children as seen through their lines; with .http, .https and .socks ahead of the parent,
        // as in `keysPointedAt`, there are four.
        if (schemas.contains(entry.schema)) {
            continue;
        }
        const auto outcome = CommandRunner::run({"gsettings", "list-recursively", entry.schema});
        if (!outcome.succeeded()) {
            return tl::unexpected(failureOf(outcome));
        }
        std::istringstream lines(outcome.out);
        std::string line;
        while (std::getline(lines, line)) {
            // Only the first two spaces split the line, so a value may hold spaces:
            // "org.gnome.system.proxy ignore-hosts ['localhost', '::1']" keeps the whole list as
            // its value.
            const auto afterSchema = line.find(' ');
            const auto afterKey = afterSchema == std::string::npos
                                      ? std::string::npos
                                      : line.find(' ', afterSchema + 1);
            if (afterKey == std::string::npos) {
                continue;
            }
            std::string schema = line.substr(0, afterSchema);
            std::string key = line.substr(afterSchema + 1, afterKey - afterSchema - 1);
            const bool wanted = std::any_of(keys.begin(), keys.end(), [&](const auto& asked) {
                return asked.schema == schema && asked.key == key;
            });
            if (wanted) {
                // `schema` is copied here because it is needed once more below, where it is moved;
                // `key` is finished with.
                listed[{schema, std::move(key)}] = line.substr(afterKey + 1);
            }
            schemas[std::move(schema)] = true;
        }
        // Marked even if the listing had no line for it, so its next key does not list it again;
        // the missing key is reported below.
        schemas[entry.schema] = true;
    }
    std::vector<DesktopSettingEntry> read;
    read.reserve(keys.size());
    // The result follows the order of `keys`, not of the listing, and one missing key fails the
    // whole read, so a caller gets no partial result.
    for (const auto& entry : keys) {
        const auto found = listed.find({entry.schema, entry.key});
        if (found == listed.end()) {
            return tl::unexpected("gsettings: no key " + entry.key + " in " + entry.schema);
        }
        read.push_back(DesktopSettingEntry{entry.schema, entry.key, found->second});
    }
    return read;
}

tl::expected<void, std::string> GSettingsProxySetting::write(
    const std::vector<DesktopSettingEntry>& entries) {
    // Entries set before a failing one stay set; nothing is rolled back here.
    for (const auto& entry : entries) {
        const auto outcome =
            CommandRunner::run({"gsettings", "set", entry.schema, entry.key, entry.value});
        // A back end that cannot store (dconf without a session bus) says so
        // on its error output and still exits with 0.
        if (!outcome.succeeded() || !outcome.err.empty()) {
            return tl::unexpected(failureOf(outcome));
        }
    }
    return {};
}

}  // namespace velqor::proxycore
