/*
 * Opens the core's channel and converts gRPC statuses into the application's error type.
 */
#include "tavrincore/client/GrpcSupport.h"

namespace velqor {

std::shared_ptr<grpc::Channel> GrpcSupport::openChannel(const QString& target) {
    grpc::ChannelArguments arguments;
    arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    return grpc::CreateCustomChannel(target.toStdString(), grpc::InsecureChannelCredentials(),
                                     arguments);
}

// GrpcUnaryCall converts every status here, even OK, before a success replaces the outcome, so
// code 0 must be accepted too.
GrpcError GrpcSupport::toError(const grpc::Status& status) {
    return GrpcError::fromCode(static_cast<int>(status.error_code()),
                               QString::fromStdString(status.error_message()));
}

}  // namespace velqor
