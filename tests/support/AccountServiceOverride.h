#pragma once

#include <QByteArray>
#include <QUrl>

#include "features/account/data/AccountServiceAddress.h"

namespace velqor::testing {

// Points this process, and the processes it starts, at the account service
// at `address` while it lives (AccountServiceAddress reads the override),
// then restores what was there.
class AccountServiceOverride {
  public:
    explicit AccountServiceOverride(const QUrl& address)
        : had_(qEnvironmentVariableIsSet(AccountServiceAddress::variable)),
          previous_(qgetenv(AccountServiceAddress::variable)) {
        qputenv(AccountServiceAddress::variable, address.toString().toUtf8());
    }
    ~AccountServiceOverride() {
        if (had_) {
            qputenv(AccountServiceAddress::variable, previous_);
        } else {
            qunsetenv(AccountServiceAddress::variable);
        }
    }
    AccountServiceOverride(const AccountServiceOverride&) = delete;
    AccountServiceOverride& operator=(const AccountServiceOverride&) = delete;

  private:
    bool had_;
    QByteArray previous_;
};

}  // namespace velqor::testing
