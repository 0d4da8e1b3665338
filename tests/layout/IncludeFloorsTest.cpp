#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// The floors of the source tree, bottom up, in one place: a file includes only
// from its own floor or a lower one; the areas that stand apart include their
// own files and the areas named for them. A path belongs to the area of its
// longest matching root. Generated code (the string tables' accessors under
// gen/ and the protocol code, *.pb.h) sits on the core floor; the proxy core
// also speaks the protocol.

namespace {

struct Floor {
    QString name;
    // Floors share a level when they may include each other.
    int level = 0;
    QStringList roots;
};

const std::vector<Floor>& floors() {
    static const std::vector<Floor> table{
        {"platform", 0, {"src/platform/"}},
        {"core", 1, {"src/app/core/", "src/app/gen/", "<protocol>"}},
        {"utils / singbox / tavrincore",
         2,
         {"src/app/utils/", "src/app/singbox/", "src/app/tavrincore/"}},
        {"features", 3, {"src/app/features/"}},
        {"bootstrap", 4, {"src/app/bootstrap/", "src/app/AppEntry.cpp"}},
    };
    return table;
}

struct ApartArea {
    QString root;
    QStringList mayInclude;
};

const std::vector<ApartArea>& apartAreas() {
    static const std::vector<ApartArea> table{
        {"src/host/", {"src/platform/"}},
        {"proxy-core/", {"src/platform/", "<protocol>"}},
        {"tunnel-helper/", {"src/platform/"}},
        {"stand-ins/", {"src/platform/"}},
    };
    return table;
}

// Where a source path belongs: a floor, an area apart, or nowhere.
struct Place {
    const Floor* floor = nullptr;
    const ApartArea* apart = nullptr;
    QString root;
};

std::optional<Place> placeOf(const QString& path) {
    std::optional<Place> best;
    for (const auto& floor : floors()) {
        for (const auto& root : floor.roots) {
            if (path.startsWith(root) && (!best || root.size() > best->root.size())) {
                best = Place{&floor, nullptr, root};
            }
        }
    }
    for (const auto& area : apartAreas()) {
        if (path.startsWith(area.root) && (!best || area.root.size() > best->root.size())) {
            best = Place{nullptr, &area, area.root};
        }
    }
    return best;
}

// The included file as a path under the source root, as the build finds it:
// beside the including file, then from the root of its area apart, from
// src/app and src; the generated string accessors under gen/ and the protocol
// code by their names.
std::optional<QString> resolveInclude(const QDir& sourceRoot, const QString& includer,
                                      const QString& target) {
    const QString beside = QFileInfo(includer).path() + QLatin1Char('/') + target;
    QString fromArea = beside;
    for (const auto& area : apartAreas()) {
        if (includer.startsWith(area.root)) {
            fromArea = area.root + target;
        }
    }
    for (const QString& candidate :
         {beside, fromArea, QStringLiteral("src/app/") + target, QStringLiteral("src/") + target}) {
        const QString clean = QDir::cleanPath(candidate);
        if (QFileInfo::exists(sourceRoot.filePath(clean))) {
            return clean;
        }
    }
    if (target.startsWith(QLatin1String("gen/"))) {
        return QStringLiteral("src/app/") + target;
    }
    if (target.endsWith(QLatin1String(".pb.h"))) {
        return QStringLiteral("<protocol>/") + target;
    }
    return std::nullopt;
}

// Why `includer` may not include `included`; nothing when it may.
std::optional<QString> breach(const QString& includer, const QString& included) {
    const auto from = placeOf(includer);
    const auto to = placeOf(included);
    if (!from) {
        return QStringLiteral("%1 is on no floor").arg(includer);
    }
    if (!to) {
        return QStringLiteral("%1 is on no floor").arg(included);
    }
    if (from->apart) {
        if (to->apart == from->apart || from->apart->mayInclude.contains(to->root)) {
            return std::nullopt;
        }
        return QStringLiteral("%1 stands apart and may not include %2")
            .arg(from->apart->root, to->root);
    }
    if (to->apart) {
        return QStringLiteral("%1 stands apart").arg(to->root);
    }
    if (to->floor->level > from->floor->level) {
        return QStringLiteral("%1 is above %2").arg(to->floor->name, from->floor->name);
    }
    return std::nullopt;
}

struct IncludeLine {
    QString file;
    int line = 0;
    QString target;
};

std::vector<IncludeLine> includeLines(const QDir& sourceRoot, const QString& folder) {
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    std::vector<IncludeLine> lines;
    QDirIterator files(sourceRoot.filePath(folder), {"*.h", "*.cpp", "*.in"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = sourceRoot.relativeFilePath(files.next());
        QFile file(sourceRoot.filePath(path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        int number = 0;
        while (!file.atEnd()) {
            ++number;
            const auto match = include.match(QString::fromUtf8(file.readLine()));
            if (match.hasMatch()) {
                lines.push_back({path, number, match.captured(1)});
            }
        }
    }
    return lines;
}

}  // namespace

TEST(IncludeFloors, NoFileIncludesFromAHigherFloor) {
    const QDir sourceRoot(qEnvironmentVariable("VELQOR_SOURCE_DIR"));
    std::vector<IncludeLine> lines = includeLines(sourceRoot, QStringLiteral("src"));
    for (const char* apart : {"proxy-core", "tunnel-helper", "stand-ins"}) {
        const auto more = includeLines(sourceRoot, QString::fromLatin1(apart));
        lines.insert(lines.end(), more.begin(), more.end());
    }

    std::map<QString, int> includersPerFloor;
    QStringList breaches;
    for (const auto& line : lines) {
        const QString where =
            QStringLiteral("%1:%2: \"%3\"").arg(line.file).arg(line.line).arg(line.target);
        const auto included = resolveInclude(sourceRoot, line.file, line.target);
        if (!included) {
            breaches << where + QStringLiteral(": not found");
            continue;
        }
        if (const auto place = placeOf(line.file); place && place->floor) {
            ++includersPerFloor[place->floor->name];
        }
        if (const auto why = breach(line.file, *included)) {
            breaches << where + QStringLiteral(": ") + *why;
        }
    }
    // Every floor was read: a wrong source root cannot pass as a clean tree.
    for (const auto& floor : floors()) {
        EXPECT_GT(includersPerFloor[floor.name], 0) << floor.name.toStdString();
    }
    EXPECT_TRUE(breaches.isEmpty()) << breaches.size() << " include(s) break the floors:\n"
                                    << breaches.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeFloors, TheRuleReadsTheTableAsWritten) {
    struct Case {
        const char* includer;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        {"src/app/core/db/Db.h", "src/platform/json/BoundedJson.h", true},
        {"src/app/core/db/Db.h", "src/app/features/profile/model/ProfileEntity.h", false},
        {"src/app/core/model/Failure.h", "src/app/gen/translations/TranslationKey.h", true},
        {"src/app/singbox/model/CoreStatus.h", "src/app/tavrincore/CoreLogSource.h", true},
        {"src/app/tavrincore/TavrinCoreService.h", "<protocol>/tvcore.pb.h", true},
        {"src/app/tavrincore/TavrinCoreService.h", "src/app/features/log/model/LogEntity.h", false},
        {"src/app/features/log/data/LogParser.h", "src/app/bootstrap/Bootstrap.h", false},
        {"src/app/AppEntry.cpp", "src/app/bootstrap/AppSession.h", true},
        {"src/platform/json/BoundedJson.h", "src/app/core/async/Result.h", false},
        {"src/host/MainWindow.h", "src/platform/window/WindowManager.h", true},
        {"src/host/MainWindow.h", "src/app/core/state/Provider.h", false},
        {"proxy-core/engine/CoreEngine.h", "<protocol>/tvcore.grpc.pb.h", true},
        {"proxy-core/service/CoreServer.h", "src/app/core/state/Provider.h", false},
        {"tunnel-helper/HelperDaemon.h", "proxy-core/engine/CoreEngine.h", false},
        {"stand-ins/account-service/AccountStore.h", "proxy-core/service/CoreServer.h", false},
        {"src/app/core/Db.h", "proxy-core/engine/CoreEngine.h", false},
        {"src/app/newfloor/Thing.h", "src/app/core/state/Provider.h", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!breach(QString::fromLatin1(c.includer), QString::fromLatin1(c.included)),
                  c.allowed)
            << c.includer << " -> " << c.included;
    }
}
