#pragma once

#include <QUrl>
#include <functional>

namespace velqor {

// Opens a web page in the external browser (the presenter hands dialogs one
// over UriUtils.tryLaunch; a page that cannot open is only logged).
using LinkOpener = std::function<void(const QUrl&)>;

}  // namespace velqor
