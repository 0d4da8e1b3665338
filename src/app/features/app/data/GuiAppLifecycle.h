#pragma once

#include "features/app/data/AppLifecycle.h"

namespace velqor {

// AppLifecycle from QGuiApplication's application state; `resumed` is
// Qt::ApplicationActive.
class GuiAppLifecycle : public AppLifecycle {
    Q_OBJECT

  public:
    explicit GuiAppLifecycle(QObject* parent = nullptr);

    std::optional<AppLifecycleState> state() const override { return state_; }

  private:
    std::optional<AppLifecycleState> state_;
};

}  // namespace velqor
