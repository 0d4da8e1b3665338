#pragma once

#include <QString>
#include <stdexcept>

namespace velqor {

namespace platform {
class UrlLauncher;
}

// A link that could not be opened outside the application.
class ExternalLinkException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Opens `link` in an external application (a web address in the system
// browser). Throws ExternalLinkException when the text is not an absolute
// address (an empty or relative text is never opened as a local path), when
// there is no launcher, or when the platform refuses it. Logs nothing: the
// caller catches and logs.
void launchExternalLink(platform::UrlLauncher* launcher, const QString& link);

// Whether launchExternalLink would hand `link` to the platform: an absolute
// address, with a host for a web address. Views draw a link that fails this
// (a page of a site the build has none of) as unavailable instead of
// offering a press that does nothing.
bool isOpenableLink(const QString& link);

}  // namespace velqor
