/*
 * Builds the nft text that loads, deletes or lists one table; running it is left to the caller.
 * Within a chain the first matching verdict ends the evaluation, so the order of the lines
 * matters.
 */
#include "TunnelRules.h"

namespace velqor::helper {

namespace {

QString table() {
    return QStringLiteral("%1 %2").arg(QLatin1String(TunnelRules::family),
                                       QLatin1String(TunnelRules::name));
}

}  // namespace

QString TunnelRules::ruleSet(int port, bool strictRoute, const CgroupExclusion& core) {
    // With level 2 and path a/b this reads: socket cgroupv2 level 2 "a/b".
    const QString coreMatch =
        QStringLiteral("socket cgroupv2 level %1 \"%2\"").arg(core.level).arg(core.path);
    const QString to = QStringLiteral("redirect to :%1").arg(port);
    QString text = QStringLiteral("table ") + table() + QStringLiteral(" {\n");
    text += QStringLiteral("\tflags owner\n");
    text += QStringLiteral("\tchain to_core {\n");
    // Priority -100 runs before the filter chain at 0, so DNS redirected here reaches strict_route
    // with a local destination and is accepted there.
    text += QStringLiteral("\t\ttype nat hook output priority -100; policy accept;\n");
    // Without this line first, the core's outgoing connections would be sent back to its own port.
    text += QStringLiteral("\t\t") + coreMatch + QStringLiteral(" return\n");
    text += QStringLiteral("\t\tfib daddr type local return\n");
    text += QStringLiteral("\t\tmeta l4proto { tcp, udp } th dport 53 ") + to + QLatin1Char('\n');
    // Stands after the DNS rule, so a query to a link-local resolver is still redirected.
    text += QStringLiteral("\t\tip6 daddr fe80::/10 return\n");
    text += QStringLiteral("\t\tmeta l4proto tcp ") + to + QLatin1Char('\n');
    text += QStringLiteral("\t}\n");
    if (strictRoute) {
        text += QStringLiteral("\tchain strict_route {\n");
        text += QStringLiteral("\t\ttype filter hook output priority filter; policy accept;\n");
        // Other protocols leave here, so the closing reject meets UDP only.
        text += QStringLiteral("\t\tmeta l4proto != udp accept\n");
        text += QStringLiteral("\t\t") + coreMatch + QStringLiteral(" accept\n");
        text += QStringLiteral("\t\tfib daddr type { local, broadcast, multicast } accept\n");
        text += QStringLiteral("\t\tudp dport { 67, 68, 546, 547 } accept\n");
        text += QStringLiteral(
            "\t\tip daddr { 10.0.0.0/8, 169.254.0.0/16, 172.16.0.0/12, "
            "192.168.0.0/16 } accept\n");
        text += QStringLiteral("\t\tip6 daddr { fc00::/7, fe80::/10 } accept\n");
        text += QStringLiteral("\t\treject\n");
        text += QStringLiteral("\t}\n");
    }
    text += QStringLiteral("}\n");
    return text;
}

QString TunnelRules::removal() {
    return QStringLiteral("delete table ") + table() + QLatin1Char('\n');
}

QString TunnelRules::listing() {
    return QStringLiteral("list table ") + table() + QLatin1Char('\n');
}

bool TunnelRules::isQuotable(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    for (const QChar c : path) {
        // A quote would end the quoted path early; control characters, line breaks among them, are
        // refused too, while a space (0x20) passes.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('"')) {
            return false;
        }
    }
    return true;
}

}  // namespace velqor::helper
