#pragma once

#include "core/logger/ClassLoggerName.h"
#include "core/logger/Logger.h"

namespace velqor {

// Logger family of the infrastructure: repositories, data sources, the HTTP client, the logger
// controller. A class takes one family as a base, naming itself:
//   class Foo : private InfraLogger<Foo> { ... logger().info("..."); };
// and logs on the named logger "Foo". The family has no effect on output.
template <typename Self>
class InfraLogger {
  public:
    static const Logger& logger() {
        static const Logger& named = Logger::named(classLoggerName(typeid(Self)));
        return named;
    }

  protected:
    InfraLogger() = default;
};

}  // namespace velqor
