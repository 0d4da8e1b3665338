/*
 * Chooses the store by one environment variable, compared exactly: "Memory" or an unset variable
 * gives the keychain. The seed is looked at only on the in-memory branch.
 */
#include "platform/preferences/SecureStoreSelector.h"

#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/KeychainSecureStore.h"

namespace velqor::platform {

bool SecureStoreSelector::wantsMemoryStore() {
    return qEnvironmentVariable("VELQOR_SECURE_STORE") == QStringLiteral("memory");
}

std::shared_ptr<SecureStore> SecureStoreSelector::fromEnvironment() {
    if (wantsMemoryStore()) {
        return std::make_shared<InMemorySecureStore>(InMemorySecureStore::seedFromEnvironment());
    }
    return std::make_shared<KeychainSecureStore>();
}

}  // namespace velqor::platform
