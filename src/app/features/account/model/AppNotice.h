#pragma once

#include <QString>

namespace velqor {

// A service notice as the account service publishes it.
struct AppNotice {
    QString id;
    QString message;
    QString messageFa;
    // "info", "warning" or "error".
    QString severity;
    // Empty for none.
    QString url;

    // The Persian text for "fa" when there is one, else the message.
    QString messageFor(const QString& languageCode) const {
        if (languageCode == QStringLiteral("fa") && !messageFa.isEmpty()) {
            return messageFa;
        }
        return message;
    }

    friend bool operator==(const AppNotice&, const AppNotice&) = default;
};

}  // namespace velqor
