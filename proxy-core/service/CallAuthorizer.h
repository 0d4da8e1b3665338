#pragma once

#include <grpcpp/grpcpp.h>

#include <mutex>
#include <string>
#include <string_view>

namespace velqor::proxycore {

// Holds the secret the core was set up with and judges each call of the core
// service by its "authorization: Bearer <secret>" metadata. The comparison
// takes the same time wherever the first difference lies. The secret is
// never logged or recorded.
class CallAuthorizer {
  public:
    static constexpr std::string_view metadataKey = "authorization";
    static constexpr std::string_view scheme = "Bearer ";

    // A later set-up of the same server hands its secret here.
    void setSecret(std::string secret);

    // OK for a call that carries the secret; UNAUTHENTICATED otherwise, and
    // always while no secret is set.
    grpc::Status check(const grpc::ServerContext& context) const;

    // Whether `given` equals `expected`, in time that depends on their
    // lengths only.
    static bool sameSecret(std::string_view given, std::string_view expected);

  private:
    mutable std::mutex mutex_;
    std::string secret_;
};

}  // namespace velqor::proxycore
