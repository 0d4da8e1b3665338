#pragma once

#include <QObject>
#include <memory>
#include <stdexcept>
#include <vector>

#include "features/common/widget/DialogModel.h"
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

    // The last dialog shown, which the test expects to be of model type M
    // (throws when nothing was shown or it is of another type).
    template <class M>
    M& shownLast() {
        if (shown.empty()) {
            throw std::logic_error("no dialog was shown");
        }
        return dynamic_cast<M&>(*shown.back());
    }

    std::vector<std::shared_ptr<DialogModel>> shown;
};

}  // namespace velqor::testing
