#pragma once

#include <QObject>

namespace velqor {

// Haptic feedback of three strengths. Desktop Linux has no haptic device, so
// every call does nothing; the on/off state is kept for callers that read it.
class HapticService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled CONSTANT)

  public:
    explicit HapticService(QObject* parent = nullptr) : QObject(parent) {}

    bool isEnabled() const { return enabled_; }

    void lightImpact() {}
    void mediumImpact() {}
    void heavyImpact() {}

  private:
    bool enabled_ = true;
};

}  // namespace velqor
