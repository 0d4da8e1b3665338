#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

#include "platform/links/DeepLinkService.h"
#include "platform/links/PeerCredentials.h"

namespace velqor::platform {

// The receiving side of the single-instance hand-off: a local socket that
// only this user can reach, on which every later start of the application
// writes one line. Every line asks for the window first (a link is handled
// in sight); a link line then goes to the link handler (kept until one is
// set). A connection from another user,
// a line that is too long, has no end or is not UTF-8, or one that does not
// arrive within `readLimit` is dropped without effect.
class LocalDeepLinkService : public QObject, public DeepLinkService {
    Q_OBJECT
  public:
    static constexpr int maxConnections = 8;
    // Links kept while nobody listens; the oldest go first.
    static constexpr int maxWaiting = 16;

    explicit LocalDeepLinkService(std::shared_ptr<PeerCredentials> credentials,
                                  std::chrono::milliseconds readLimit = std::chrono::seconds(2),
                                  QObject* parent = nullptr);

    // Listens on `socketPath`, replacing a socket file that nobody serves
    // any more (left by an instance that crashed). False when it cannot.
    bool listen(const QString& socketPath);
    QString errorString() const { return server_.errorString(); }

    // A link that came another way (this process's command line).
    void addLink(const QString& link);

    void setLinkHandler(LinkHandler handler) override;
    void setRaiseHandler(RaiseHandler handler) override;

  private:
    void acceptPending();
    // A line from a later start: the window comes forward, then the link
    // (if any) goes to the handler.
    void handOff(const QString& text);
    void receive(const QString& text);

    std::shared_ptr<PeerCredentials> credentials_;
    std::chrono::milliseconds readLimit_;
    QLocalServer server_;
    int open_ = 0;
    QStringList waiting_;
    LinkHandler linkHandler_;
    RaiseHandler raiseHandler_;
};

}  // namespace velqor::platform
