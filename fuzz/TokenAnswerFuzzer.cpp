// The token answers of sign-in: any bytes as the body of Google's answer to
// the code exchange (with a status the input's length picks) and as the
// account service's answer to a sign-in (Microsoft's and Apple's codes and
// the e-mail code end there), read as the sign-in reads them.
#include <cstdlib>
#include <exception>

#include "FuzzInput.h"
#include "features/account/data/DesktopAuthException.h"
#include "features/account/data/DesktopGoogleAuth.h"
#include "features/account/model/SignInResult.h"
#include "platform/json/BoundedJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velqor;
    HttpResponse response;
    static const int statuses[] = {200, 200, 201, 204, 400, 500};
    response.statusCode = statuses[size % 6];
    response.reasonPhrase = QByteArrayLiteral("Reason");
    response.body = fuzz::asBytes(data, size);
    try {
        const QString token = DesktopGoogleAuth::idTokenOf(response);
        if (token.isEmpty()) {
            std::abort();  // an empty token is no token
        }
    } catch (const DesktopAuthException&) {
    } catch (const std::runtime_error&) {
    }

    const auto answer = platform::BoundedJson::parseOrdered(fuzz::asText(data, size));
    if (answer) {
        const auto signedIn = SignInResult::fromAnswer(*answer);
        if (!signedIn && signedIn.error().isEmpty()) {
            std::abort();
        }
    }
    return 0;
}
