#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/channel/BinaryMessenger.h"
#include "platform/channel/MethodCall.h"
#include "platform/channel/MethodResponse.h"
#include "platform/channel/MethodResult.h"

namespace velqor::platform {

using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named channel of method calls with the standard method codec.
class MethodChannel {
  public:
    MethodChannel(BinaryMessenger* messenger, QString name);

    const QString& name() const { return name_; }

    // Calls `method`; `onResponse` runs exactly once with the reply.
    void invokeMethod(const std::string& method, const EncodableValue& arguments,
                      std::function<void(MethodResponse)> onResponse);

    // Installs the handler; a call that cannot be decoded is answered with an error.
    void setMethodCallHandler(MethodCallHandler handler);

  private:
    BinaryMessenger* messenger_;
    QString name_;
};

}  // namespace velqor::platform
