#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace velqor::testing {

// The sockets a process holds, from /proc: how many descriptors it has,
// the TCP ports it listens on and how many UDP sockets it has open.
struct ProcessSockets {
    std::size_t descriptors = 0;
    std::set<int> listeningTcpPorts;
    std::size_t udpSockets = 0;

    static ProcessSockets of(pid_t pid) {
        ProcessSockets found;
        std::set<std::string> inodes;
        std::error_code error;
        const auto folder = "/proc/" + std::to_string(pid) + "/fd";
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            ++found.descriptors;
            const auto target = std::filesystem::read_symlink(entry.path(), error).string();
            if (target.rfind("socket:[", 0) == 0) {
                inodes.insert(target.substr(8, target.size() - 9));
            }
        }
        const auto net = "/proc/" + std::to_string(pid) + "/net/";
        for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
            std::ifstream lines(net + table);
            std::string line;
            std::getline(lines, line);  // the heading
            while (std::getline(lines, line)) {
                // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
                std::istringstream fields(line);
                std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout,
                    inode;
                fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >>
                    uid >> timeout >> inode;
                if (inodes.count(inode) == 0) {
                    continue;
                }
                if (table[0] == 'u') {
                    ++found.udpSockets;
                } else if (state == "0A") {  // LISTEN
                    found.listeningTcpPorts.insert(
                        std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
                }
            }
        }
        return found;
    }
};

}  // namespace velqor::testing
