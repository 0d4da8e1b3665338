#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tavrincore/CoreInterface.h"

namespace velqor::testing {

// A core interface whose set-up answers `result`; on success it assigns one
// new client on `target` to both names, as the desktop one does. `throwText` makes it throw
// instead.
class FakeCoreInterface : public CoreInterface {
  public:
    QCoro::Task<QString> setup(Directories directories, bool debug) override {
        calls.push_back({directories, debug});
        if (throwText) {
            throw std::runtime_error(throwText->toStdString());
        }
        if (result.isEmpty()) {
            assign(target);
        }
        co_return result;
    }
    QCoro::Task<bool> stop() override { co_return false; }

    // Assigns a client on `address` without a set-up.
    void assign(const QString& address) {
        auto client = std::make_shared<const CoreClient>(address);
        assignClients(client, client);
    }

    struct Call {
        Directories directories;
        bool debug = false;
    };

    QString target;
    QString result;
    std::optional<QString> throwText;
    std::vector<Call> calls;
};

}  // namespace velqor::testing
