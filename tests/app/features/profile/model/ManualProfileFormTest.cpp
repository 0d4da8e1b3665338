#include <gtest/gtest.h>

#include <limits>

#include "core/localization/Translations.h"
#include "features/common/widget/AddProfileSheetModel.h"
#include "features/profile/model/ManualProfileForm.h"

namespace velqor {
namespace {

TEST(ManualProfileFormTest, FieldsAreCheckedOnTheTextsAsTyped) {
    const Translations en;
    struct Case {
        QString name;
        QString url;
        QString nameError;
        QString urlError;
    };
    const std::vector<Case> cases{
        {"", "", "Name is required", "Invalid URL"},
        {"  ", "https://sub.example/a", "", ""},
        {"Mine", "  https://sub.example/a  ", "", ""},
        {"Mine", "http://127.0.0.1:8080/sub", "", ""},
        {"Mine", "sub.example/a", "", "Invalid URL"},
        {"Mine", "vless://id@a.example:443", "", "Invalid URL"},
        {"Mine", "   ", "", "Invalid URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.name + "|" + c.url).toStdString());
        EXPECT_EQ(ManualProfileForm::nameError(c.name, en), c.nameError);
        EXPECT_EQ(ManualProfileForm::urlError(c.url, en), c.urlError);
    }
}

TEST(ManualProfileFormTest, TheSliderGivesWholeHoursAndNoneBelowOne) {
    const std::vector<std::pair<double, std::optional<qint64>>> cases{
        {0, std::nullopt},
        {0.99, std::nullopt},
        {-3, std::nullopt},
        {1, 1},
        {1.7, 1},
        {29.99, 29},
        {30, 30},
        {96, 96},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& [value, hours] : cases) {
        EXPECT_EQ(ManualProfileForm::interval(value), hours) << value;
    }
}

TEST(ManualProfileFormTest, TheOverrideCarriesTheTrimmedNameTheSwitchAndTheInterval) {
    EXPECT_EQ(ManualProfileForm::userOverride(QStringLiteral(" Mine "), false, 30.4).toStr(),
              R"({"version":1,"name":"Mine","isAutoUpdateDisable":false,"updateInterval":30,)"
              R"("enableWarp":null,"enableFragment":null})");
    // The interval is handed over also while the switch hides the slider.
    EXPECT_EQ(ManualProfileForm::userOverride(QStringLiteral("   "), true, 12).toStr(),
              R"({"version":1,"name":"","isAutoUpdateDisable":true,"updateInterval":12,)"
              R"("enableWarp":null,"enableFragment":null})");
    EXPECT_EQ(ManualProfileForm::userOverride(QStringLiteral("A"), false, 0).updateInterval,
              std::nullopt);
}

TEST(ManualProfileFormTest, TheOptionsHeightFollowsTheSheetsWidth) {
    struct Case {
        double width;
        bool freeOn;
        double button;
        double height;
    };
    const std::vector<Case> cases{
        {640, false, 192, 276},
        {640, true, 192, 456},
        {400, false, 112, 196},
        {64, false, 0, 84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(AddProfileSheetModel::buttonSizeFor(c.width), c.button);
        EXPECT_DOUBLE_EQ(AddProfileSheetModel::optionsHeightFor(c.width, c.freeOn), c.height);
    }
}

}  // namespace
}  // namespace velqor
