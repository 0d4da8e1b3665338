#pragma once

#include <memory>

#include "platform/preferences/SecureStore.h"

namespace velqor::platform {

// Picks the secure store for this process: the in-memory one when
// VELQOR_SECURE_STORE is "memory" (tests, headless runs), started with the
// environment's seed (InMemorySecureStore::seedVariable), else the keychain.
class SecureStoreSelector {
  public:
    static std::shared_ptr<SecureStore> fromEnvironment();
    static bool wantsMemoryStore();
};

}  // namespace velqor::platform
