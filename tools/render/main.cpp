// velqor-render: renders the application's window as a user meets it to a
// PNG, for people to look at: a page by its route name, optionally with the
// home drawer open, a dialog or sheet over it, or toasts. The theme mode and
// the locale are stored as preferences before the root view mounts, so the
// window shows them exactly as the application does. Run it under a real X
// server (xvfb-run, QT_QPA_PLATFORM=xcb; scripts/render/*.sh): the offscreen
// platform's software renderer drops parts of the Material style. --notice
// shows a sample warning from the service on home.
//
//   velqor-render [--route home] [--mode light|dark|black] [--locale en|fa|ru|zhCn|...]
//                 [--state warp|domains|profiles|profile-remote|profile-local] [--menu]
//                 [--drawer] [--dialog name] [--toasts] [--notice]
//                 [--width 868 --height 668] --out file.png
#include <QApplication>
#include <QCommandLineParser>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <chrono>
#include <functional>
#include <map>

#include "RenderSession.h"
#include "SampleLogRepository.h"
#include "SampleNotice.h"
#include "SampleOutbound.h"
#include "SampleProfileRepository.h"
#include "SampleProfiles.h"
#include "bootstrap/RouterInputOverrides.h"
#include "core/async/Completer.h"
#include "core/async/FireAndForget.h"
#include "core/async/ReplaySubject.h"
#include "core/notification/CustomToast.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/notifier/NoticeProvider.h"
#include "features/app/widget/RootView.h"
#include "features/app_update/model/RemoteVersionEntity.h"
#include "features/common/notifier/BottomSheetsNotifier.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/common/widget/DialogHost.h"
#include "features/common/widget/WarpLicenseDialogModel.h"
#include "features/home/widget/DisconnectConfirmationDialogModel.h"
#include "features/log/data/LogRepositoryProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/AddProfilePageNotifier.h"
#include "features/profile/notifier/HasAnyProfileProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/window/model/ActionsAtClosing.h"

using namespace velqor;

namespace {

// Values that make a page show its states: the WARP page on with a stored
// key, the routing page with custom and provisioned domains, the profiles
// page with a tile of each kind.
QCoro::Task<void> fillState(ProviderContainer* container, QString state) {
    // State names other than the three below fall through and change nothing; the two profile
    // details states are served by sampleProfileFor instead. The name is taken by value so that
    // the coroutine owns a copy across its suspensions, while the container is a pointer the
    // caller must keep alive until the task ends.
    const QString key = QStringLiteral("1a2b3c4d-5e6f7a8b-9c0d1e2f");
    const QStringList own = QString::fromLatin1("news.com bank.ir").split(' ');
    const QStringList provisioned = QString::fromLatin1("a.ir b.ir c.ir d.ir e.ir").split(' ');
    if (state == QLatin1String("warp")) {
        co_await container->notifier(ConfigOptions::enableWarp).update(true);
        co_await container->notifier(ConfigOptions::warpLicenseKey).update(key);
    } else if (state == QLatin1String("domains")) {
        co_await container->notifier(ConfigOptions::smartProxyDomains).update(own);
        co_await container->notifier(ConfigOptions::serverSmartProxyDomains).update(provisioned);
    } else if (state == QLatin1String("profiles")) {
        co_await storeSampleProfiles(*container);
    }
}

// A profile storage that never gets ready: an add waits on it for good.
QCoro::Task<std::shared_ptr<ProfileRepository>> neverReadyRepository(Ref) {
    // Static, so the completer outlives the coroutines suspended on it. Nothing completes it, and
    // the co_return below is not reached.
    static const Completer<void> never;
    co_await never.future();
    co_return std::shared_ptr<ProfileRepository>();
}

// Looks the host up afresh on each call and gives null while there is none, or if the object of
// that name is of another type; callers test it before use.
DialogHost* dialogHost(RenderSession& session) {
    return qobject_cast<DialogHost*>(session.find(QStringLiteral("dialogHost")));
}

// The dialogs and sheets by name, each opened as the application opens it.
std::map<QString, std::function<void(RenderSession&)>> dialogOpeners() {
    // Takes the session as an argument instead of capturing one, because main builds the map
    // before a session exists, to list the names in the help text.
    auto dialogs = [](RenderSession& session) -> DialogNotifier& {
        return session.container().notifier(dialogNotifierProvider);
    };
    // The map is sorted by name, so the help lists the dialogs in that order.
    std::map<QString, std::function<void(RenderSession&)>> openers;
    openers[QStringLiteral("proxy-info")] = [=](RenderSession& s) {
        // The task is not awaited here: openDialog does the waiting by watching the host's list of
        // open dialogs.
        fireAndForget(dialogs(s).showProxyInfo(sampleOutbound()), "render");
    };
    openers[QStringLiteral("warp")] = [=](RenderSession& s) {
        fireAndForget(dialogs(s).showWarpLicense(), "render");
    };
    openers[QStringLiteral("warp-focused")] = [=](RenderSession& s) {
        fireAndForget(dialogs(s).showWarpLicense(), "render");
        // The model is reached through the open dialog, so the host has to list one first. A wait
        // that fails is not reported here; openDialog makes the same check afterwards and prints
        // the error.
        s.waitUntil([&] { return dialogHost(s) && !dialogHost(s)->openDialogs().isEmpty(); });
        // A missing host becomes an empty list, and a model of another type becomes null; in both
        // cases the focus step is skipped.
        const auto open = dialogHost(s) ? dialogHost(s)->openDialogs() : QList<QObject*>{};
        if (auto* model = open.isEmpty() ? nullptr
                                         : qobject_cast<WarpLicenseDialogModel*>(
                                               open.first()->property("model").value<QObject*>())) {
            model->setLinkFocused(WarpLicenseDialogModel::kTermsKey, true);
        }
    };
    openers[QStringLiteral("sort")] = [=](RenderSession& s) {
        fireAndForget(dialogs(s).showSortProfiles(), "render");
    };
    openers[QStringLiteral("window-closing")] = [=](RenderSession& s) {
        fireAndForget(dialogs(s).showWindowClosing(), "render");
    };
    openers[QStringLiteral("action-at-closing")] = [=](RenderSession& s) {
        fireAndForget(dialogs(s).showActionAtClosing(ActionsAtClosing::ask), "render");
    };
    openers[QStringLiteral("no-active-profile")] = [=](RenderSession& s) {
        fireAndForget(dialogs(s).showNoActiveProfile(), "render");
    };
    openers[QStringLiteral("new-version")] = [=](RenderSession& s) {
        RemoteVersionEntity release;
        release.version = QStringLiteral("9.0.0");
        release.releaseTag = QStringLiteral("v9.0.0");
        release.url = QStringLiteral("https://releases.example/9.0.0");
        fireAndForget(dialogs(s).showNewVersion(QStringLiteral("1.0.0"), release), "render");
    };
    openers[QStringLiteral("disconnect")] = [=](RenderSession& s) {
        fireAndForget(dialogs(s).show(std::make_shared<DisconnectConfirmationDialogModel>()),
                      "render");
    };
    openers[QStringLiteral("add-profile")] = [](RenderSession& s) {
        fireAndForget(s.container().notifier(bottomSheetsNotifierProvider).showAddProfile(),
                      "render");
    };
    openers[QStringLiteral("add-profile-manual")] = [](RenderSession& s) {
        fireAndForget(s.container().notifier(bottomSheetsNotifierProvider).showAddProfile(),
                      "render");
        // Two waits around one step: the switch to the manual form is made once the sheet has its
        // button, and the opener returns once the form has its own. The switch goes through the
        // notifier, not through a click.
        s.waitUntil([&] { return s.find(QStringLiteral("add_manually_button")) != nullptr; });
        s.container().notifier(addProfilePageNotifierProvider).goManual();
        s.waitUntil([&] { return s.find(QStringLiteral("addManualButton")) != nullptr; });
    };
    // The profile storage never gets ready here (see main), so the link the
    // sheet adds by itself keeps it on its progress view.
    openers[QStringLiteral("add-profile-progress")] = [](RenderSession& s) {
        fireAndForget(s.container()
                          .notifier(bottomSheetsNotifierProvider)
                          .showAddProfile(QStringLiteral("https://sub.example/profile")),
                      "render");
        // Holds the opener until the progress view exists, because openDialog is already satisfied
        // by a sheet that is merely open.
        s.waitUntil([&] { return s.find(QStringLiteral("addingProfileText")) != nullptr; });
    };
    openers[QStringLiteral("auto-apps")] = [](RenderSession& s) {
        fireAndForget(s.container()
                          .notifier(bottomSheetsNotifierProvider)
                          .showAutoAppsSelection(AppProxyMode::include),
                      "render");
    };
    return openers;
}

// The first visible item of that name in the window's item tree (the tiles
// of a list view are found only this way).
QQuickItem* shownItemBelow(QQuickItem* root, const QString& name) {
    // A hidden item ends the search of its whole subtree, so an item of the right name inside a
    // hidden page is not returned. The walk is depth first and tests a parent before its children.
    if (root == nullptr || !root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = shownItemBelow(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Goes through the application's top-level windows; those that are not Qt Quick windows are
// skipped by the cast. The first match in window order wins.
QQuickItem* shownItem(const QString& name) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
            if (QQuickItem* found = shownItemBelow(quick->contentItem(), name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Shows both toasts through the session's controller. The text is Persian when the root view runs
// in fa; other locales, ru for example, get the English text.
void showSampleToasts(RenderSession& session) {
    auto controller = session.container().read(inAppNotificationControllerProvider);
    const bool persian = session.root().locale() == AppLocale::fa;
    controller->showErrorToast(
        persian ? QStringLiteral("راه‌اندازی هسته انجام نشد")
                : QStringLiteral("The core could not be set up"));
    CustomToast{persian ? QStringLiteral("در کلیپ‌بورد کپی شد")
                        : QStringLiteral("Copied to clipboard"),
                AlertType::success, QStringLiteral("success"), std::chrono::seconds(10)}
        .show(*controller);
}

// Options with a value name take an argument; drawer, menu, toasts and notice have none and are
// tested with isSet. The dialog option has no default, so main reads an empty name as a run
// without a dialog.
void addOptions(QCommandLineParser& parser, const QStringList& dialogNames) {
    parser.addHelpOption();
    parser.addOption({QStringLiteral("route"), QStringLiteral("Route name of the page."),
                      QStringLiteral("name"), QStringLiteral("home")});
    parser.addOption({QStringLiteral("mode"), QStringLiteral("Theme mode."), QStringLiteral("mode"),
                      QStringLiteral("light")});
    parser.addOption({QStringLiteral("locale"), QStringLiteral("Interface locale (en, fa, ...)."),
                      QStringLiteral("name"), QStringLiteral("en")});
    parser.addOption({QStringLiteral("state"),
                      QStringLiteral("Values to fill in: warp, domains, profiles, profile-remote "
                                     "(the details page of a sample subscription), profile-local."),
                      QStringLiteral("state"), QString()});
    parser.addOption({QStringLiteral("drawer"), QStringLiteral("Open the home drawer.")});
    parser.addOption({QStringLiteral("menu"),
                      QStringLiteral("Open the menu of the page's first profile tile.")});
    parser.addOption({QStringLiteral("dialog"),
                      QStringLiteral("Dialog or sheet to open: %1.").arg(dialogNames.join(", ")),
                      QStringLiteral("name")});
    parser.addOption(
        {QStringLiteral("toasts"), QStringLiteral("Show an error and a success toast.")});
    parser.addOption({QStringLiteral("notice"),
                      QStringLiteral("Show a warning notice from the service on home.")});
    parser.addOption({QStringLiteral("width"), QStringLiteral("Window width."),
                      QStringLiteral("px"), QStringLiteral("868")});
    parser.addOption({QStringLiteral("height"), QStringLiteral("Window height."),
                      QStringLiteral("px"), QStringLiteral("668")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write."),
                      QStringLiteral("file"), QStringLiteral("render.png")});
}

// The profile states show the details page of a sample profile: its id, or
// nothing for every other state.
QString sampleProfileFor(const QString& state) {
    // A non-empty id has two effects in main: overridesFor swaps in the repository that defines
    // these ids, and openPage goes to the details page instead of the route.
    if (state == QLatin1String("profile-remote")) {
        return QString::fromLatin1(SampleProfileRepository::kRemoteId);
    }
    if (state == QLatin1String("profile-local")) {
        return QString::fromLatin1(SampleProfileRepository::kLocalId);
    }
    return {};
}

// What the session's providers read instead of the machine's own.
std::vector<Override> overridesFor(const QCommandLineParser& parser, const QString& sampleProfile,
                                   const QString& dialog) {
    // The list is handed to the session at construction, so what a run replaces must be decided
    // here, from the arguments alone. The log repository is replaced on each run, the notice and
    // profile providers by option.
    std::vector<Override> overrides = RouterInputOverrides::all();
    overrides.push_back(
        logRepositoryProvider.overrideWithValue(std::make_shared<SampleLogRepository>()));
    if (parser.isSet(QStringLiteral("notice"))) {
        overrides.push_back(
            noticeProvider.overrideWith([] { return std::make_unique<SampleNotice>(); }));
    }
    if (!sampleProfile.isEmpty()) {
        overrides.push_back(profileRepositoryProvider.overrideWithValue(
            std::make_shared<SampleProfileRepository>()));
        // The profile routes exist once a profile is stored.
        overrides.push_back(hasAnyProfileProvider.overrideWith(
            [](Ref) -> StreamPtr<bool> { return ReplaySubject<bool>::seeded(true); }));
    }
    if (dialog == QLatin1String("add-profile-progress")) {
        overrides.push_back(profileRepositoryProvider.overrideWith(&neverReadyRepository));
    }
    return overrides;
}

// A sample profile takes precedence over the route: with --state profile-local the --route value
// is ignored. The wait for the list runs only if the navigation succeeded. Home counts as opened
// without navigating.
bool openPage(RenderSession& session, const QString& route, const QString& sampleProfile) {
    if (!sampleProfile.isEmpty()) {
        return session.goNamed(QStringLiteral("profileDetails"),
                               {{QStringLiteral("id"), sampleProfile}}) &&
               session.waitUntil(
                   [&] { return session.shown(QStringLiteral("profileDetailsList")); });
    }
    return route == QLatin1String("home") || session.goNamed(route);
}

// Calls the drawer's open() by name and waits until its position, which runs from 0 (closed) to 1
// (open), is 1; an earlier picture would catch it sliding in.
bool openDrawer(RenderSession& session) {
    QObject* drawer = session.find(QStringLiteral("appDrawer"));
    if (drawer == nullptr || !QMetaObject::invokeMethod(drawer, "open") ||
        !session.waitUntil([&] { return drawer->property("position").toReal() == 1; })) {
        qCritical("the drawer did not open");
        return false;
    }
    return true;
}

bool openProfileMenu(RenderSession& session) {
    // The tiles show once the list has loaded.
    QQuickItem* button = nullptr;
    // The condition stores what it finds in button. A timeout needs no check of its own: button
    // stays null, the loop below does not run and the error says none.
    session.waitUntil([&] {
        button = shownItem(QStringLiteral("profileActionButton"));
        return button != nullptr;
    });
    // The button sits in the anchor of its AdaptiveMenu.
    QObject* menu = nullptr;
    // Climbs from the button through its visual parents to the nearest item whose menu property
    // holds an object. An item without that property yields null and the climb goes on.
    for (QQuickItem* at = button; at != nullptr && menu == nullptr; at = at->parentItem()) {
        menu = at->property("menu").value<QObject*>();
    }
    if (menu == nullptr) {
        qCritical("no profile menu found (button: %s)", button ? "found" : "none");
        return false;
    }
    // Emits the button's signal by name, so its click handlers run without a mouse event.
    if (!QMetaObject::invokeMethod(button, "clicked")) {
        qCritical("the profile menu button cannot be clicked");
        return false;
    }
    // opened becomes true once the enter transition has finished, while visible is true from its
    // start. So a 1 in the message means a menu still on its way, and a 0 one that was not shown.
    if (!session.waitUntil([&] { return menu->property("opened").toBool(); })) {
        qCritical("the profile menu did not open (visible: %d)",
                  menu->property("visible").toBool());
        return false;
    }
    return true;
}

// Runs the opener, then checks the result in one place for dialogs and sheets alike: the host must
// list at least one as open. An opener may already have waited for its own content.
bool openDialog(RenderSession& session, const std::function<void(RenderSession&)>& open,
                const QString& name) {
    open(session);
    if (!session.waitUntil(
            [&] { return dialogHost(session) && !dialogHost(session)->openDialogs().isEmpty(); })) {
        qCritical("the dialog %s did not open", qPrintable(name));
        return false;
    }
    return true;
}

}  // namespace

// Bad arguments exit with 2, a step that fails with 1, and otherwise the capture gives the exit
// code. The steps run in a fixed order: start, fill in values, page, drawer, menu, dialog, toasts,
// capture. A failed step returns at once, so no picture of a half-prepared window is taken.
int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velqor"));

    const auto openers = dialogOpeners();
    QStringList dialogNames;
    for (const auto& [name, open] : openers) {
        dialogNames << name;
    }
    QCommandLineParser parser;
    addOptions(parser, dialogNames);
    parser.process(app);

    const auto mode = enumFromName<AppThemeMode>(parser.value(QStringLiteral("mode")));
    const auto locale = AppLocale::fromName(parser.value(QStringLiteral("locale")));
    const QString dialog = parser.value(QStringLiteral("dialog"));
    // An empty dialog name passes. A name missing from the map is refused here, which is why
    // openers.at() further down cannot throw.
    if (!mode || !locale || (!dialog.isEmpty() && !openers.contains(dialog))) {
        qCritical("unknown mode, locale or dialog");
        return 2;
    }

    const QString state = parser.value(QStringLiteral("state"));
    const QString sampleProfile = sampleProfileFor(state);
    RenderSession session({.mode = *mode,
                           .locale = *locale,
                           .size = QSize(parser.value(QStringLiteral("width")).toInt(),
                                         parser.value(QStringLiteral("height")).toInt()),
                           .overrides = overridesFor(parser, sampleProfile, dialog)});
    // The short-circuit keeps the order: the container is filled after the session has started,
    // and the page opens after the values are stored.
    if (!session.start() || !session.run(fillState(&session.container(), state), "state") ||
        !openPage(session, parser.value(QStringLiteral("route")), sampleProfile)) {
        return 1;
    }
    if (parser.isSet(QStringLiteral("drawer")) && !openDrawer(session)) {
        return 1;
    }
    if (parser.isSet(QStringLiteral("menu")) && !openProfileMenu(session)) {
        return 1;
    }
    if (!dialog.isEmpty() && !openDialog(session, openers.at(dialog), dialog)) {
        return 1;
    }
    // Toasts come last, with no wait of their own, on top of whatever the steps before have
    // opened.
    if (parser.isSet(QStringLiteral("toasts"))) {
        showSampleToasts(session);
    }
    return session.capture(parser.value(QStringLiteral("out")));
}
