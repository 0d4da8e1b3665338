#pragma once

namespace velqor {

// How a holder lives and shows itself.
struct HolderOptions {
    // Disposed once nothing watches or listens to it and no keep-alive link
    // is held. Otherwise it lives, once created, as long as the container.
    bool autoDispose = false;
    // Its value is or carries a secret: observers see its name, never its value.
    bool secret = false;
};

}  // namespace velqor
