#pragma once

#include <QString>
#include <typeinfo>

namespace velqor {

// The bare class name of a type, without namespaces or template arguments:
// velqor::LogRepositoryImpl gives "LogRepositoryImpl". Class loggers are named
// after their class.
QString classLoggerName(const std::type_info& type);

}  // namespace velqor
