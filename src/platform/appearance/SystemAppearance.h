#pragma once

#include <QObject>

namespace velqor::platform {

// Whether the desktop asks applications for a dark look, and when that
// changes. The theme mode "system" follows it.
class SystemAppearance : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~SystemAppearance() override = default;

    virtual bool prefersDark() const = 0;

  signals:
    void changed();
};

}  // namespace velqor::platform
