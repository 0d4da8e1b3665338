#pragma once

#include <memory>

namespace velqor {

class DialogModel;

// The window content that shows dialogs: the current element of the root
// navigator key implements it. It shows the model's view modally over the
// whole window until the model finishes, then takes it away.
class DialogPresenter {
  public:
    virtual ~DialogPresenter() = default;
    virtual void present(std::shared_ptr<DialogModel> model) = 0;
};

}  // namespace velqor
