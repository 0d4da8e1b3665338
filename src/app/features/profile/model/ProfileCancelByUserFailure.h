#pragma once

#include <QString>
#include <optional>

#include "core/model/ExpectedFailure.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// ProfileFailure.cancelByUser: the user cancelled a profile download. An
// expected failure.
struct ProfileCancelByUserFailure {
    using Marker = ExpectedFailure;

    // The message of the one place that makes this failure.
    static QString downloadCanceledMessage();

    std::optional<QString> message;

    // "ProfileFailure.cancelByUser(message: <message>)", "null" when absent.
    QString toString() const;
    // "Canceled by user" with the message as detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const ProfileCancelByUserFailure&,
                           const ProfileCancelByUserFailure&) = default;
};

}  // namespace velqor
