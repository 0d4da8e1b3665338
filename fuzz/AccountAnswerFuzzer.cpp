// The account service's answers: any bytes as the body of a session, notice
// or sign-in answer, read the way the client reads them.
#include <cstdlib>

#include "FuzzInput.h"
#include "features/account/model/AppNotice.h"
#include "features/account/model/SessionState.h"
#include "features/account/model/TestSites.h"
#include "platform/json/BoundedJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto answer =
        velqor::platform::BoundedJson::parseOrdered(velqor::fuzz::asText(data, size));
    if (!answer) {
        return 0;
    }
    (void)velqor::SessionState::fromJson(*answer);
    (void)velqor::AppNotice::fromJson(*answer);
    (void)velqor::TestSites::fromJson(*answer);
    if (answer->is_object()) {
        for (const char* member : {"session", "notice", "test_sites", "config"}) {
            const auto it = answer->find(member);
            if (it != answer->end()) {
                (void)velqor::SessionState::fromJson(*it);
                (void)velqor::AppNotice::fromJson(*it);
                (void)velqor::TestSites::fromJson(*it);
            }
        }
    }
    return 0;
}
