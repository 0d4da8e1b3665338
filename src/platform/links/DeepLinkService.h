#pragma once

#include <QString>
#include <functional>

namespace velqor::platform {

// How links from outside reach the running application: a link passed on
// this process's command line, or one that a later `velqor <link>` (the
// desktop's handler for the profile schemes) handed over. Every later
// `velqor`, with a link or without, also asks for the window.
class DeepLinkService {
  public:
    using LinkHandler = std::function<void(const QString&)>;
    using RaiseHandler = std::function<void()>;

    virtual ~DeepLinkService() = default;

    // Receives every link from now on. Links that came while nobody listened
    // follow from the event loop (not inside this call), oldest first. An
    // empty handler stops.
    virtual void setLinkHandler(LinkHandler handler) = 0;
    // Runs whenever another start of the application asks for the window.
    virtual void setRaiseHandler(RaiseHandler handler) = 0;
};

}  // namespace velqor::platform
