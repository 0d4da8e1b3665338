#pragma once

#include <QMetaType>
#include <QString>

#include "core/error/AnyError.h"
#include "core/error/GrpcStatusCode.h"

namespace velqor {

// A failed core call: the gRPC status code and the status message (empty when
// the status carried none).
struct GrpcError {
    GrpcStatusCode code = GrpcStatusCode::unknown;
    QString message;

    // A code number outside the standard range reads as unknown.
    static GrpcError fromCode(int code, QString message);

    int codeNumber() const { return static_cast<int>(code); }
    // The standard upper-case name, e.g. "UNAVAILABLE".
    QString codeName() const;
    bool hasMessage() const { return !message.isEmpty(); }

    bool isCancelled() const { return code == GrpcStatusCode::cancelled; }
    bool isUnknown() const { return code == GrpcStatusCode::unknown; }
    bool isUnavailable() const { return code == GrpcStatusCode::unavailable; }

    // "gRPC Error (code: 14, codeName: UNAVAILABLE, message: <message or null>)".
    QString toString() const;
    // Kind grpc, the text form, the code number, and this error as origin.
    AnyError toAnyError() const;

    friend bool operator==(const GrpcError&, const GrpcError&) = default;
};

}  // namespace velqor

Q_DECLARE_METATYPE(velqor::GrpcError)
