#pragma once

#include <QStringList>

#include "platform/share/ShareResult.h"

namespace velqor::platform {

// The system's share facility for files.
class ShareService {
  public:
    virtual ~ShareService() = default;
    // Offers the files at `paths` and answers how the offer ended.
    virtual ShareResult shareFiles(const QStringList& paths) = 0;
};

}  // namespace velqor::platform
