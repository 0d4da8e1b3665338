#pragma once

#include <QString>
#include <exception>
#include <string>

#include "core/error/ConvertibleError.h"
#include "core/model/FailureMarker.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;
struct UnexpectedFailure;

// A failure carried as an exception: the form a failure takes inside an
// AnyError (as its origin) or when a task must throw it. Catch it by this
// type to reach any failure without knowing its family; the concrete type is
// TypedFailureException<F>. Make one through Failures (toAnyError,
// throwFailure).
class FailureException : public std::exception, public ConvertibleError {
  public:
    virtual PresentedError present(const Translations& translations) const = 0;
    virtual QString toString() const = 0;
    virtual FailureMarker marker() const = 0;
    // The unexpected part, or null when the failure is no unexpected variant.
    virtual const UnexpectedFailure* unexpected() const = 0;

    const char* what() const noexcept override { return what_.c_str(); }
    // Kind failure, the failure's text form, and its expected flags.
    AnyError toAnyError() const override;

  protected:
    explicit FailureException(const QString& text) : what_(text.toStdString()) {}

  private:
    std::string what_;
};

}  // namespace velqor
