#pragma once

#include "platform/appearance/SystemAppearance.h"

namespace velqor::platform {

// Qt 6.4 has no colour-scheme hint: the desktop's choice shows in the
// palette that the platform theme hands to the application. Dark when the
// window colour is darker than its text.
class PaletteSystemAppearance : public SystemAppearance {
    Q_OBJECT

  public:
    explicit PaletteSystemAppearance(QObject* parent = nullptr);

    bool prefersDark() const override { return dark_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void update();

    bool dark_ = false;
};

}  // namespace velqor::platform
