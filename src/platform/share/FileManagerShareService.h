#pragma once

#include "platform/share/ShareService.h"

namespace velqor::platform {

// Linux has no system share sheet: the files are shown selected in the
// desktop's file manager (org.freedesktop.FileManager1.ShowItems), from where
// the user sends them on; without that service the folder of the first file is
// opened. Files that do not exist are not offered.
class FileManagerShareService : public ShareService {
  public:
    ShareResult shareFiles(const QStringList& paths) override;
};

}  // namespace velqor::platform
