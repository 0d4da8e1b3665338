#pragma once

#include <QByteArray>
#include <ctime>

namespace velqor::testing {

// Sets the process's time zone for the lifetime of the object (local times in
// log lines then read the same on every machine) and restores it afterwards.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            qputenv("TZ", previous_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

  private:
    bool had_;
    QByteArray previous_;
};

}  // namespace velqor::testing
