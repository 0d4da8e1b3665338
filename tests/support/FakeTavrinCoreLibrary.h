#pragma once

#include <functional>
#include <vector>

#include "tavrincore/TavrinCoreLibrary.h"

namespace velqor::testing {

// A core library that records every `setup` call and answers `result`, after
// running `onSetup` (which may start a server) when one is set.
class FakeTavrinCoreLibrary : public TavrinCoreLibrary {
  public:
    QString setup(const SetupArguments& arguments) override {
        calls.push_back(arguments);
        if (onSetup) {
            onSetup(arguments);
        }
        return result;
    }

    QString result;
    std::function<void(const SetupArguments&)> onSetup;
    std::vector<SetupArguments> calls;
};

}  // namespace velqor::testing
