#pragma once

#include <QGuiApplication>
#include <QStyleHints>

namespace velqor::testing {

// Hover effects as a desktop has them, for as long as it lives: the
// offscreen platform has none, so controls made meanwhile see no hover and
// show no tool tip.
class HoverEffects {
  public:
    HoverEffects() : was_(QGuiApplication::styleHints()->useHoverEffects()) {
        QGuiApplication::styleHints()->setUseHoverEffects(true);
    }
    ~HoverEffects() { QGuiApplication::styleHints()->setUseHoverEffects(was_); }
    HoverEffects(const HoverEffects&) = delete;
    HoverEffects& operator=(const HoverEffects&) = delete;

  private:
    bool was_;
};

}  // namespace velqor::testing
