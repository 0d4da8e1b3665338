/*
 * Reads and writes KDE's proxy keys by running kreadconfig and kwriteconfig once per key, then
 * signals running programs over D-Bus. An entry's value is "=" plus the stored text, or empty for
 * a key the file does not hold. That lets `read` tell an empty key from a missing one and `write`
 * restore either. `tools` picks the pair of programs, and `announce` follows that choice.
 */
#include "systemproxy/KioProxySetting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "systemproxy/CommandRunner.h"

namespace velqor::proxycore {

namespace {

// What kreadconfig prints for a key the file does not hold.
const std::string kUnset = "velqor-unset-8c41f2";

// Walks PATH in order: an empty part means the current directory, and an unset or empty PATH
// becomes /usr/bin:/bin. Directories and files without execute permission do not count.
bool onSearchPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        struct stat info {};
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string toolFailure(const std::string& tool, const CommandRunner::Outcome& outcome) {
    if (!outcome.started || !outcome.error.empty()) {
        return outcome.error;
    }
    std::string text = outcome.err;
    if (const auto end = text.find('\n'); end != std::string::npos) {
        text.resize(end);
    }
    return text.empty() ? tool + " exited with status " + std::to_string(outcome.exitCode)
                        : tool + ": " + text;
}

}  // namespace

// Both programs of the 6 pair must be found, so reading and writing use the same version. The 5
// pair is named without a search; if it is missing, the first command fails and its error is
// returned.
KioProxySetting::Tools KioProxySetting::tools() {
    if (onSearchPath("kreadconfig6") && onSearchPath("kwriteconfig6")) {
        return {"kreadconfig6", "kwriteconfig6", true};
    }
    return {"kreadconfig5", "kwriteconfig5", false};
}

std::vector<DesktopSettingEntry> KioProxySetting::pointedAt(int port) const {
    const std::string at = "127.0.0.1 " + std::to_string(port);
    return {
        {group, "httpProxy", "=http://" + at},
        {group, "httpsProxy", "=http://" + at},
        {group, "socksProxy", "=socks://" + at},
        // 1: the manual setting above.
        {group, "ProxyType", "=1"},
    };
}

tl::expected<std::vector<DesktopSettingEntry>, std::string> KioProxySetting::read(
    const std::vector<DesktopSettingEntry>& keys) {
    const auto tool = tools();
    std::vector<DesktopSettingEntry> read;
    read.reserve(keys.size());
    for (const auto& entry : keys) {
        // The default makes a missing key print the marker; otherwise it would look the same as an
        // empty one.
        const auto outcome = CommandRunner::run({tool.read, "--file", file, "--group", entry.schema,
                                                 "--key", entry.key, "--default", kUnset});
        if (!outcome.succeeded()) {
            return tl::unexpected(toolFailure(tool.read, outcome));
        }
        std::string value = outcome.out;
        // Cuts just the one line end that the tool adds.
        if (!value.empty() && value.back() == '\n') {
            value.pop_back();
        }
        // Output "1" becomes "=1", an empty line becomes "=", and the marker becomes an empty
        // string.
        read.push_back({entry.schema, entry.key, value == kUnset ? std::string() : "=" + value});
    }
    return read;
}

tl::expected<void, std::string> KioProxySetting::write(
    const std::vector<DesktopSettingEntry>& entries) {
    const auto tool = tools();
    for (const auto& entry : entries) {
        std::vector<std::string> command = {tool.write,   "--file", file,     "--group",
                                            entry.schema, "--key",  entry.key};
        // An empty value asks for removal, which puts back a key that was missing when read. The
        // empty argument fills the value's place on the command line.
        if (entry.value.empty()) {
            command.insert(command.end(), {"--delete", ""});
        } else {
            // "=1" stores "1", while a lone "=" stores an empty value instead of deleting the key.
            // Every non-empty value must therefore start with the prefix.
            command.push_back(entry.value.substr(1));
        }
        const auto outcome = CommandRunner::run(command);
        if (!outcome.succeeded()) {
            // Sent on failure too, since earlier entries may already be in the file.
            announce(tool);
            return tl::unexpected(toolFailure(tool.write, outcome));
        }
    }
    announce(tool);
    return {};
}

void KioProxySetting::announce(const Tools& tool) {
    // Without a session bus nobody is listening: programs started later read
    // the file anyway.
    CommandRunner::run({"dbus-send", "--session", "--type=signal", "/KIO/Scheduler",
                        "org.kde.KIO.Scheduler.reparseSlaveConfiguration", "string:"});
    // With the 6 tools the signal also goes out under a second name, so listeners on either are
    // reached.
    if (tool.plasma6) {
        CommandRunner::run({"dbus-send", "--session", "--type=signal", "/KIO/Scheduler",
                            "org.kde.KIO.Scheduler.reparseConfiguration", "string:"});
    }
}

}  // namespace velqor::proxycore
