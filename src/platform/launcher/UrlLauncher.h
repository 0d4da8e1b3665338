#pragma once

#include <QUrl>

namespace velqor::platform {

// Opens addresses in the system's default application for them (the browser
// for web pages), never inside this application.
class UrlLauncher {
  public:
    virtual ~UrlLauncher() = default;
    // Whether some application can open `url`.
    virtual bool canLaunch(const QUrl& url) = 0;
    // Hands `url` to that application; true when it was handed over.
    virtual bool launch(const QUrl& url) = 0;
};

}  // namespace velqor::platform
