#pragma once

#include <QString>
#include <functional>

#include "platform/launcher/UrlLauncher.h"

namespace velqor::platform {

// Linux: opens addresses through the desktop's handlers (xdg-open by way of
// QDesktopServices). A web or mail address can always be handed over; a local
// file when it exists; any other scheme when the desktop names a handler for
// it ("xdg-mime query default x-scheme-handler/<scheme>").
class DesktopUrlLauncher : public UrlLauncher {
  public:
    // Answers the desktop's default handler for a scheme, "" for none.
    using SchemeHandlerLookup = std::function<QString(const QString& scheme)>;

    explicit DesktopUrlLauncher(SchemeHandlerLookup lookup = xdgSchemeHandler);

    bool canLaunch(const QUrl& url) override;
    bool launch(const QUrl& url) override;

    static QString xdgSchemeHandler(const QString& scheme);

  private:
    SchemeHandlerLookup lookup_;
};

}  // namespace velqor::platform
