#pragma once

#include <QObject>
#include <optional>

#include "features/app/model/AppLifecycleState.h"

namespace velqor {

// The application's lifecycle as the platform reports it.
class AppLifecycle : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~AppLifecycle() override = default;

    // The state last reported; none before the first report.
    virtual std::optional<AppLifecycleState> state() const = 0;

  signals:
    void stateChanged(velqor::AppLifecycleState state);
};

}  // namespace velqor
