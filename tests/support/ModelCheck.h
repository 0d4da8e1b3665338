#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <memory>

#include "support/MessageCapture.h"

namespace velqor::testing {

// Runs Qt's item-model tester over `model` for as long as it lives: every
// change the model reports is checked for consistency (rows, indexes, signals
// in the right order). A broken rule fails the current test when the check
// ends, instead of aborting the process.
class ModelCheck {
  public:
    explicit ModelCheck(QAbstractItemModel* model)
        : tester_(std::make_unique<QAbstractItemModelTester>(
              model, QAbstractItemModelTester::FailureReportingMode::Warning)) {}

    ~ModelCheck() {
        tester_.reset();
        for (const auto& warning : capture_.warnings()) {
            ADD_FAILURE() << "item model check: " << warning.toStdString();
        }
    }

    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

  private:
    MessageCapture capture_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

}  // namespace velqor::testing
