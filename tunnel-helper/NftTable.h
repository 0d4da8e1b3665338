#pragma once

#include <QString>

struct nft_ctx;

namespace velqor::helper {

// The helper's one connection to nftables, through libnftables. It lives as
// long as the helper: a table loaded with `flags owner` belongs to this
// connection's netlink socket and is removed by the kernel when the socket
// closes, so a helper that dies, even by SIGKILL, leaves no rules behind.
class NftTable {
  public:
    NftTable();
    ~NftTable();
    NftTable(const NftTable&) = delete;
    NftTable& operator=(const NftTable&) = delete;

    // Runs `commands` (nft's own language) as one transaction: all or
    // nothing. "" on success, else nft's error text in one line.
    QString run(const QString& commands);
    // Whether the table of TunnelRules exists now.
    bool tableExists();

  private:
    nft_ctx* context_ = nullptr;
};

}  // namespace velqor::helper
