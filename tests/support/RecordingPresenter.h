#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "features/common/widget/DialogPresenter.h"

namespace velqor::testing {

// A dialog presenter that keeps every dialog it was asked to show.
class RecordingPresenter : public QObject, public DialogPresenter {
  public:
    void present(std::shared_ptr<DialogModel> model) override { shown.push_back(model); }
    template <class M>
    M& last() {
        return dynamic_cast<M&>(*shown.back());
    }
    std::vector<std::shared_ptr<DialogModel>> shown;
};

}  // namespace velqor::testing
