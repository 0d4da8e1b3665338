#pragma once

// Precompiled for libApp: the heavy headers nearly every file pulls in.
#include <QCoro/QCoroTask>
#include <QtCore/QtCore>
#include <QtQml/QQmlEngine>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>
