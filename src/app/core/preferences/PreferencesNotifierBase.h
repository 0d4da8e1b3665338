#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace velqor {

// The untyped face of a preference holder: its key, its value for views, and
// the change signal. See PreferencesNotifier.
class PreferencesNotifierBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QVariant value READ variantValue NOTIFY changed)

  public:
    // Asks the owner of this holder to discard it and build a fresh one from
    // the store (how a reset takes effect).
    using InvalidateHook = std::function<void()>;

    void setInvalidateHook(InvalidateHook hook) { invalidate_ = std::move(hook); }
    bool hasInvalidateHook() const { return static_cast<bool>(invalidate_); }

    virtual QString key() const = 0;
    virtual QVariant variantValue() const = 0;

  signals:
    void changed();

  protected:
    explicit PreferencesNotifierBase(QObject* parent = nullptr) : QObject(parent) {}

    // Runs the invalidate hook; false when none is set.
    bool invalidateSelf() {
        if (!invalidate_) {
            return false;
        }
        auto hook = invalidate_;
        hook();
        return true;
    }

  private:
    InvalidateHook invalidate_;
};

}  // namespace velqor
