#pragma once

#include <QString>
#include <optional>

#include "features/common/widget/BottomSheetModel.h"

namespace velqor {

// The add-profile sheet, given a profile link to add when it was opened
// with one. Adding profiles is not available in this build: the sheet says
// so and adds nothing.
class AddProfileSheetModel : public BottomSheetModel {
    Q_OBJECT

  public:
    explicit AddProfileSheetModel(std::optional<QString> url)
        : BottomSheetModel(true), url_(std::move(url)) {}

    const std::optional<QString>& url() const { return url_; }

    QUrl componentUrl() const override {
        return QUrl(QStringLiteral("qrc:/Velqor/App/features/common/widget/AddProfileModal.qml"));
    }

    Q_INVOKABLE void close() { finish(std::nullopt); }

  private:
    std::optional<QString> url_;
};

}  // namespace velqor
