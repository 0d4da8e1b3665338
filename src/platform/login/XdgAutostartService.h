#pragma once

#include <QString>

#include "platform/login/LoginItemService.h"

namespace velqor::platform {

// Launch at login through an XDG autostart entry: enabled means the entry
// file exists and is not hidden; enabling writes it atomically, disabling
// removes it.
class XdgAutostartService : public LoginItemService {
  public:
    // `autostartDir` defaults to $XDG_CONFIG_HOME/autostart (or ~/.config/autostart).
    explicit XdgAutostartService(QString executablePath, QString autostartDir = {});

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    QString entryPath() const;
    static QString defaultAutostartDir();

  private:
    QString executablePath_;
    QString autostartDir_;
};

}  // namespace velqor::platform
