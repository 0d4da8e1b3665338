#pragma once

#include <memory>

namespace velqor {

struct BuildScope;

// Keeps an auto-dispose holder alive while open (Ref::keepAlive()). Closing
// it lets the container dispose the holder once nothing listens to it. A
// rebuild of the holder closes the links of the build that took them.
// Copies share the link.
class KeepAliveLink {
  public:
    struct State {
        bool open = true;
        std::weak_ptr<BuildScope> scope;
    };

    KeepAliveLink() = default;
    explicit KeepAliveLink(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void close() const;
    bool isOpen() const { return state_ && state_->open; }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace velqor
