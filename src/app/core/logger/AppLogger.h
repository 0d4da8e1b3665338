#pragma once

#include "core/logger/ClassLoggerName.h"
#include "core/logger/Logger.h"

namespace velqor {

// Logger family of the application: state holders and services.
// A class takes one family as a base, naming itself:
//   class Foo : private AppLogger<Foo> { ... logger().info("..."); };
// and logs on the named logger "Foo". The family has no effect on output.
template <typename Self>
class AppLogger {
  public:
    static const Logger& logger() {
        static const Logger& named = Logger::named(classLoggerName(typeid(Self)));
        return named;
    }

  protected:
    AppLogger() = default;
};

}  // namespace velqor
