#include <gtest/gtest.h>

#include <QSet>
#include <QVariantMap>

#include "core/widget/AdaptiveMenuItem.h"
#include "core/widget/AdaptiveMenuModel.h"

namespace velqor {
namespace {

TEST(AdaptiveMenuItem, EqualityByTitleIconActionAndListIdentity) {
    const auto action = AdaptiveMenuItem::action([] {});
    const auto list = AdaptiveMenuItem::items({AdaptiveMenuItem(QStringLiteral("child"))});
    const AdaptiveMenuItem plain(QStringLiteral("Edit"), QStringLiteral("edit"), action);

    EXPECT_EQ(plain, AdaptiveMenuItem(QStringLiteral("Edit"), QStringLiteral("edit"), action));
    EXPECT_EQ(qHash(plain),
              qHash(AdaptiveMenuItem(QStringLiteral("Edit"), QStringLiteral("edit"), action)));
    EXPECT_NE(plain, AdaptiveMenuItem(QStringLiteral("Edit"), QStringLiteral("edit"),
                                      AdaptiveMenuItem::action([] {})));
    EXPECT_NE(plain, AdaptiveMenuItem(QStringLiteral("Edit"), std::nullopt, action));
    EXPECT_NE(plain, AdaptiveMenuItem(QStringLiteral("Share"), QStringLiteral("edit"), action));

    const AdaptiveMenuItem menu(QStringLiteral("More"), std::nullopt, nullptr, list);
    EXPECT_EQ(menu, AdaptiveMenuItem(QStringLiteral("More"), std::nullopt, nullptr, list));
    // Same content in another list object: not equal.
    EXPECT_NE(menu, AdaptiveMenuItem(
                        QStringLiteral("More"), std::nullopt, nullptr,
                        AdaptiveMenuItem::items({AdaptiveMenuItem(QStringLiteral("child"))})));
    EXPECT_EQ(QSet<AdaptiveMenuItem>({plain, plain, menu}).size(), 2);
}

TEST(AdaptiveMenuModel, EntriesNestToAnyDepthAndRunTheirActions) {
    QStringList ran;
    const auto deep = AdaptiveMenuItem::items(
        {AdaptiveMenuItem(QStringLiteral("QR code"), QStringLiteral("info"),
                          AdaptiveMenuItem::action([&ran] { ran << QStringLiteral("qr"); }))});
    AdaptiveMenuModel model;
    model.setItems({
        AdaptiveMenuItem(QStringLiteral("Update"), std::nullopt,
                         AdaptiveMenuItem::action([&ran] { ran << QStringLiteral("update"); })),
        AdaptiveMenuItem(QStringLiteral("Share"), QStringLiteral("chevron"), nullptr,
                         AdaptiveMenuItem::items({AdaptiveMenuItem(QStringLiteral("Link"),
                                                                   std::nullopt, nullptr, deep)})),
        AdaptiveMenuItem(QStringLiteral("Empty"), std::nullopt, nullptr,
                         AdaptiveMenuItem::items({})),
        AdaptiveMenuItem(QStringLiteral("Disabled")),
    });

    const auto entries = model.entries();
    ASSERT_EQ(entries.size(), 4);
    const auto update = entries[0].toMap();
    EXPECT_FALSE(update["submenu"].toBool());
    EXPECT_TRUE(update["enabled"].toBool());

    const auto share = entries[1].toMap();
    EXPECT_TRUE(share["submenu"].toBool());
    EXPECT_EQ(share["icon"].toString(), QStringLiteral("chevron"));
    const auto link = share["entries"].toList().at(0).toMap();
    EXPECT_TRUE(link["submenu"].toBool());
    const auto qr = link["entries"].toList().at(0).toMap();
    EXPECT_EQ(qr["title"].toString(), QStringLiteral("QR code"));

    // A present but empty sub-item list is a submenu with no entries.
    const auto empty = entries[2].toMap();
    EXPECT_TRUE(empty["submenu"].toBool());
    EXPECT_TRUE(empty["entries"].toList().isEmpty());

    const auto disabled = entries[3].toMap();
    EXPECT_FALSE(disabled["submenu"].toBool());
    EXPECT_FALSE(disabled["enabled"].toBool());

    model.activate(qr["id"].toInt());
    model.activate(update["id"].toInt());
    model.activate(disabled["id"].toInt());
    model.activate(99);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("qr"), QStringLiteral("update")}));
}

}  // namespace
}  // namespace velqor
