/*
 * Judges gRPC calls by a shared secret kept behind a mutex. check copies the secret, takes the
 * call's single authorization value, strips the scheme and leaves the rest to sameSecret. A call
 * that runs while setSecret replaces the secret is judged by whichever one it copied.
 */
#include "service/CallAuthorizer.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace velqor::proxycore {

void CallAuthorizer::setSecret(std::string secret) {
    std::lock_guard lock(mutex_);
    secret_ = std::move(secret);
}

bool CallAuthorizer::sameSecret(std::string_view given, std::string_view expected) {
    // Every byte of `expected` is looked at whatever `given` holds; the
    // differences are gathered, never acted on early.
    volatile unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Past the end of `given` a zero stands in; the size test has already marked the
        // difference, so a short value cannot match.
        const unsigned char mine = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference = static_cast<unsigned char>(difference |
                                                (mine ^ static_cast<unsigned char>(expected[i])));
    }
    // Without the second test, an empty value would match while no secret is set.
    return difference == 0 && !expected.empty();
}

grpc::Status CallAuthorizer::check(const grpc::ServerContext& context) const {
    static const grpc::Status refused(grpc::StatusCode::UNAUTHENTICATED,
                                      "missing or wrong authorization");
    std::string expected;
    {
        // Held for the copy only, so the comparison does not keep setSecret or other calls
        // waiting.
        std::lock_guard lock(mutex_);
        expected = secret_;
    }
    const auto& metadata = context.client_metadata();
    const auto found =
        metadata.equal_range(grpc::string_ref(metadataKey.data(), metadataKey.size()));
    if (found.first == found.second || std::next(found.first) != found.second) {
        return refused;  // none, or more than one
    }
    const std::string_view value(found.first->second.data(), found.first->second.size());
    // The scheme's name is case-insensitive (RFC 7235); the secret is not.
    const auto given = value.substr(0, scheme.size());
    // substr shortens without complaint, so the size must be compared too: otherwise "Bea" would
    // pass as the scheme, and the substr in the last line would throw.
    const bool sameScheme =
        given.size() == scheme.size() &&
        std::equal(given.begin(), given.end(), scheme.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    if (!sameScheme) {
        return refused;
    }
    return sameSecret(value.substr(scheme.size()), expected) ? grpc::Status::OK : refused;
}

}  // namespace velqor::proxycore
