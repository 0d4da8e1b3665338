#pragma once

#include <QString>

namespace velqor::helper {

// The cgroup whose sockets the rules leave alone: the app with the proxy core
// and its engine. `path` is as nft names it, relative to /sys/fs/cgroup;
// `level` is the cgroup's depth below the root of the cgroup2 hierarchy.
struct CgroupExclusion {
    QString path;
    int level = 0;
};

// The nftables table that carries the machine's traffic to the core: the text
// given to nft, one table `inet velqor` loaded in one transaction. It depends
// on the core's port, strict routing and the core's cgroup only.
//
// Its output nat chain leaves alone the core's own sockets and traffic to the
// machine's own addresses, then redirects DNS (UDP and TCP port 53) and every
// other TCP connection, IPv4 and IPv6, to the core's port. IPv6 link-local
// destinations, which carry no meaning past the link, stay direct.
//
// With strict routing an output filter chain refuses, at once, every other
// UDP datagram that would leave the machine for the internet: it answers the
// sender with port-unreachable. Local, broadcast and multicast traffic, DHCP
// and the private and link-local address ranges (the LAN exception,
// after the DNS redirect so that a router's resolver is still asked through
// the core) pass. Without strict routing that UDP goes direct.
class TunnelRules {
  public:
    static constexpr auto family = "inet";
    static constexpr auto name = "velqor";

    // The whole table. `flags owner` ties it to the netlink socket that loads
    // it: it goes away by itself when the helper ends, however it ends.
    static QString ruleSet(int port, bool strictRoute, const CgroupExclusion& core);
    // Removes the table; an error when there is none. (Adding the table first
    // to make it exist would fail on a table owned by another socket, and a
    // table's flags cannot change.) Put in front of `ruleSet` it replaces the
    // table in the same transaction.
    static QString removal();
    // Lists the table (an error when there is none).
    static QString listing();
    // Whether `path` can be written inside nft's quotes as it is: printable
    // and free of quotes.
    static bool isQuotable(const QString& path);
};

}  // namespace velqor::helper
