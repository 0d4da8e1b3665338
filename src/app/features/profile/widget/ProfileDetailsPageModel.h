#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/async/Subscription.h"
#include "features/profile/widget/json_editor/JsonEditorModel.h"

namespace velqor {

class ProviderContainer;
class ProfileDetailsNotifier;
struct ProfileDetailsState;
namespace platform {
class Clipboard;
}

// The profile details page (route "profileDetails", parameter "id") over
// its ProfileDetailsNotifier, which it keeps for as long as it lives: the
// texts and positions of the form, the JSON editor or the plain text area,
// and "Save". While a save runs the form and the editor take no edits.
//
// Leaving by the user's way back (the back button, Escape, Alt+Left,
// Backspace, the mouse's back button) with unsaved edits asks "Discard
// changes?" first; Save and Discard leave without asking, and so does the
// program's own navigation (the edits are then dropped).
class ProfileDetailsPageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileId NOTIFY profileIdChanged)
    // The key of the page's router entry: the router asks this page before
    // the user leaves it.
    Q_PROPERTY(QString pageKey READ pageKey WRITE setPageKey NOTIFY pageKeyChanged)
    // "loading", "error" or "form".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString errorShort READ errorShort NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool remote READ remote NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    // The name field's first text; it keeps its own text afterwards (its
    // own signal: a binding to it must not put the text back on every edit).
    Q_PROPERTY(QString initialName READ initialName NOTIFY initialNameChanged)
    Q_PROPERTY(bool autoUpdateDisabled READ autoUpdateDisabled NOTIFY changed)
    Q_PROPERTY(int sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(int sliderLabel READ sliderLabel NOTIFY changed)
    Q_PROPERTY(QString intervalText READ intervalText NOTIFY changed)
    Q_PROPERTY(QString lastUpdate READ lastUpdate NOTIFY changed)
    Q_PROPERTY(bool hasSubscription READ hasSubscription NOTIFY changed)
    Q_PROPERTY(QString upload READ upload NOTIFY changed)
    Q_PROPERTY(QString download READ download NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QString expire READ expire NOTIFY changed)
    // The JSON editor while the document decodes as JSON; null while the
    // plain text area is shown.
    Q_PROPERTY(velqor::JsonEditorModel* editor READ editor NOTIFY editorChanged)

  public:
    static constexpr int kSliderMax = 96;

    explicit ProfileDetailsPageModel(QObject* parent = nullptr);
    ~ProfileDetailsPageModel() override;

    QString profileId() const { return profileId_; }
    void setProfileId(const QString& id);
    QString pageKey() const { return pageKey_; }
    void setPageKey(const QString& key);

    QString status() const;
    QString errorShort() const;
    QString errorText() const;
    bool saving() const;
    bool canSave() const;
    bool canGoBack() const { return canGoBack_; }
    bool remote() const;
    QString url() const;
    QString initialName() const { return initialName_; }
    bool autoUpdateDisabled() const;
    int sliderValue() const;
    int sliderLabel() const;
    QString intervalText() const;
    QString lastUpdate() const;
    bool hasSubscription() const;
    QString upload() const;
    QString download() const;
    QString total() const;
    QString expire() const;
    JsonEditorModel* editor() const { return editor_.get(); }

    // The name field's rule: "Name is required" for an empty text, else "".
    Q_INVOKABLE QString nameError(const QString& text) const;
    Q_INVOKABLE void setName(const QString& text);
    Q_INVOKABLE void setAutoUpdateDisabled(bool disabled);
    // The slider moved: the value truncated to whole hours.
    Q_INVOKABLE void moveSlider(double value);
    // The plain text area changed; once its text is JSON the editor takes over.
    Q_INVOKABLE void setPlainText(const QString& text);
    // "Save" (after the form validated): delivers the editor's last edit,
    // stops while the editor's text does not parse, saves, and on success shows "Profile saved
    // successfully" and closes the page; on failure the page stays with its edits.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveNow();
    // The title bar's back button: leaves, asking first when there are
    // unsaved edits.
    Q_INVOKABLE void back();
    // Edits made since the page opened (or the last save) that are not
    // saved: a changed form or document, or editor text that does not parse.
    // Delivers the editor's pending edit first.
    bool hasUnsavedChanges();

    // For tests, which have no QML context: the container to act on.
    void setContainer(ProviderContainer* container);

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void profileIdChanged();
    void pageKeyChanged();
    void changed();
    void initialNameChanged();
    void editorChanged();

  private:
    void attach();
    void onState();
    const ProfileDetailsState* details() const;
    ProfileDetailsNotifier* notifier() const;
    bool acceptEditorDocument(const nlohmann::ordered_json& document);
    // Opens the editor over `text` when it decodes.
    void openEditor(const QString& text);
    void guardLeaving();
    // Whether the user is kept on the page as they leave it: with unsaved
    // edits they are asked, and leave once they discard them.
    bool keepOnLeaving();
    QCoro::Task<void> askToDiscard();
    void leave();

    QPointer<ProviderContainer> container_;
    QString profileId_;
    QString pageKey_;
    Subscription leaveGuard_;
    bool asking_ = false;
    bool complete_ = false;
    bool canGoBack_ = false;
    bool formShown_ = false;
    QString initialName_;
    Subscription subscription_;
    std::shared_ptr<platform::Clipboard> clipboard_;
    std::unique_ptr<JsonEditorModel> editor_;
};

}  // namespace velqor
