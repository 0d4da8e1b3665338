/*
 * Feeds command text to one libnftables context and turns the outcome into a string, empty for
 * success. Output and errors are buffered in the context, and a buffered error is cut down to one
 * line.
 */
#include "NftTable.h"

#include <nftables/libnftables.h>

#include "TunnelRules.h"

namespace velqor::helper {

namespace {

// nft's error output points at the failing text over several lines: its
// first "Error:" line says what went wrong.
QString oneLine(const char* text) {
    const QString output = QString::fromUtf8(text ? text : "");
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Error:"))) {
            // Drops the six characters of "Error:", so "Error: syntax error" gives "syntax error".
            return line.mid(6).trimmed();
        }
    }
    // The fallback text keeps the result non-empty, since callers take an empty string for
    // success.
    const QString flat = output.simplified();
    return flat.isEmpty() ? QStringLiteral("nftables refused the commands") : flat;
}

}  // namespace

NftTable::NftTable() : context_(nft_ctx_new(NFT_CTX_DEFAULT)) {
    if (context_) {
        nft_ctx_buffer_output(context_);
        nft_ctx_buffer_error(context_);
    }
}

NftTable::~NftTable() {
    if (context_) {
        nft_ctx_free(context_);
    }
}

QString NftTable::run(const QString& commands) {
    if (!context_) {
        return QStringLiteral("cannot open nftables");
    }
    const QByteArray text = commands.toUtf8();
    if (nft_run_cmd_from_buffer(context_, text.constData()) != 0) {
        return oneLine(nft_ctx_get_error_buffer(context_));
    }
    return {};
}

bool NftTable::tableExists() {
    return run(TunnelRules::listing()).isEmpty();
}

}  // namespace velqor::helper
