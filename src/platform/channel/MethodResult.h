#pragma once

#include <string>

#include "platform/channel/BinaryMessenger.h"
#include "platform/channel/EncodableValue.h"

namespace velqor::platform {

// The handler's side of one method call. The first reply wins; later ones are
// ignored. A result dropped without a reply answers "not implemented", so a
// caller is never left waiting.
class MethodResult {
  public:
    explicit MethodResult(BinaryReply reply);
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const EncodableValue& value = EncodableValue());
    void error(const std::string& code, const std::string& message = {},
               const EncodableValue& details = EncodableValue());
    void notImplemented();

    bool replied() const { return replied_; }

  private:
    void send(const QByteArray& bytes);

    BinaryReply reply_;
    bool replied_ = false;
};

}  // namespace velqor::platform
