#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "features/common/model/DialogModel.h"
#include "features/common/widget/DialogPresenter.h"

namespace velqor::testing {

// Window content that keeps the dialogs it is shown; the test closes them
// through their models. Mount it as the root navigator's current element.
class FakeDialogPresenter : public QObject, public DialogPresenter {
  public:
    void present(std::shared_ptr<DialogModel> model) override { shown.push_back(model); }

    template <class M>
    M* last() {
        return shown.empty() ? nullptr : dynamic_cast<M*>(shown.back().get());
    }

    std::vector<std::shared_ptr<DialogModel>> shown;
};

}  // namespace velqor::testing
