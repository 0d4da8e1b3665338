#pragma once

#include <QObject>
#include <memory>

#include "core/preferences/PreferencesEntry.h"

namespace velqor {

// Whether debug mode is on: the boolean "debug_mode" (default false), read at
// build. Nothing in the application writes it.
class DebugModeNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ state CONSTANT)

  public:
    explicit DebugModeNotifier(std::shared_ptr<PreferencesStore> store, QObject* parent = nullptr)
        : QObject(parent),
          state_(PreferencesEntry<bool>(std::move(store), QStringLiteral("debug_mode"), false)
                     .read()) {}

    bool state() const { return state_; }

  private:
    bool state_;
};

}  // namespace velqor
