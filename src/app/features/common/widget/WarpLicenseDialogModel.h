#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "features/common/model/LinkOpener.h"
#include "features/common/widget/DialogModel.h"

namespace velqor {

class Translations;

// "Cloudflare WARP consent": the description with its two links (terms of
// service, privacy policy), Decline (false) and Agree (true). Each link has
// an invisible focus target before the text; the link is drawn green while
// its target holds the focus and blue otherwise, and a key-up of Select,
// Enter or Tab on a target opens its page.
class WarpLicenseDialogModel : public DialogModel {
    Q_OBJECT
    // The description as rich text; links carry the hrefs "warp-terms-of-service"
    // and "warp-privacy-policy".
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY focusChanged)
    Q_PROPERTY(bool termsFocused READ termsFocused NOTIFY focusChanged)
    Q_PROPERTY(bool privacyFocused READ privacyFocused NOTIFY focusChanged)

  public:
    static inline const QString kTermsKey = QStringLiteral("warp-terms-of-service");
    static inline const QString kPrivacyKey = QStringLiteral("warp-privacy-policy");

    // `warpSite`: the provider's web site; its pages lie under
    // "/application/terms/" and "/application/privacypolicy/".
    WarpLicenseDialogModel(std::shared_ptr<const Translations> translations,
                           const QString& warpSite, LinkOpener openLink);

    static QUrl termsPage(const QString& warpSite);
    static QUrl privacyPage(const QString& warpSite);

    QString descriptionText() const;
    bool termsFocused() const { return termsFocused_; }
    bool privacyFocused() const { return privacyFocused_; }

    QUrl componentUrl() const override {
        return QUrl(QStringLiteral("qrc:/Velqor/App/features/common/widget/WarpLicenseDialog.qml"));
    }

    // A link's focus target got or lost the focus.
    Q_INVOKABLE void setLinkFocused(const QString& link, bool focused);
    // A key-up on a link's focus target: opens the page for Select, Enter or
    // Tab and answers true (consumed); false for any other key.
    Q_INVOKABLE bool linkKeyReleased(const QString& link, int key);
    // Opens a link's page (a tap, or the keyboard).
    Q_INVOKABLE void openLink(const QString& link);

    Q_INVOKABLE void decline() { finish(false); }
    Q_INVOKABLE void agree() { finish(true); }

  signals:
    void focusChanged();

  private:
    std::shared_ptr<const Translations> translations_;
    QUrl termsPage_;
    QUrl privacyPage_;
    LinkOpener openLink_;
    bool termsFocused_ = false;
    bool privacyFocused_ = false;
};

}  // namespace velqor
