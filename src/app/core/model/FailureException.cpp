/*
 * Builds the AnyError form of a failure from its text and its marker.
 */
#include "core/model/FailureException.h"

namespace velqor {

AnyError FailureException::toAnyError() const {
    AnyError error = AnyError::of(ErrorKind::failure, toString());
    const FailureMarker kind = marker();
    // A measured failure is also an expected one, so it sets both flags.
    error.expected = kind == FailureMarker::expected || kind == FailureMarker::expectedMeasured;
    error.expectedMeasured = kind == FailureMarker::expectedMeasured;
    return error;
}

}  // namespace velqor
