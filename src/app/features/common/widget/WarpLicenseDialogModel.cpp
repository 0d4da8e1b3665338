/*
 * Builds the consent text as HTML and opens the two pages it links to. The translation yields a
 * tree of spans whose links carry kTermsKey or kPrivacyKey; the same keys serve as hrefs, select
 * the focus flags and tell openLink which page to open. A focus change emits focusChanged, so that
 * bindings read descriptionText again and get the link in its new colour.
 */
#include "features/common/widget/WarpLicenseDialogModel.h"

#include "core/localization/TextSpan.h"
#include "core/localization/TranslationArgs.h"
#include "core/localization/TranslationBuilder.h"
#include "core/localization/Translations.h"

namespace velqor {

namespace {

const QString kBlue = QStringLiteral("#2196f3");
const QString kGreen = QStringLiteral("#4caf50");

}  // namespace

WarpLicenseDialogModel::WarpLicenseDialogModel(std::shared_ptr<const Translations> translations,
                                               const QString& warpSite, LinkOpener openLink)
    : translations_(translations ? std::move(translations)
                                 : std::make_shared<const Translations>()),
      termsPage_(termsPage(warpSite)),
      privacyPage_(privacyPage(warpSite)),
      openLink_(std::move(openLink)) {}

// The site must come without a trailing slash, since the path appended here begins with one.
QUrl WarpLicenseDialogModel::termsPage(const QString& warpSite) {
    return QUrl(warpSite + QStringLiteral("/application/terms/"));
}

QUrl WarpLicenseDialogModel::privacyPage(const QString& warpSite) {
    return QUrl(warpSite + QStringLiteral("/application/privacypolicy/"));
}

QString WarpLicenseDialogModel::descriptionText() const {
    const auto entry = (*translations_)[QStringLiteral("dialogs.warpLicense.description")];
    // A missing entry, or one that is not a builder, gives an empty description.
    const auto* builder = entry ? std::get_if<TranslationBuilder>(&*entry) : nullptr;
    if (builder == nullptr) {
        return {};
    }
    TranslationArgs args;
    args.link(QStringLiteral("tos"), [](const QString& text) {
        return TextSpan{text, kTermsKey, {}};
    });
    args.link(QStringLiteral("privacy"), [](const QString& text) {
        return TextSpan{text, kPrivacyKey, {}};
    });
    const auto built = (*builder)(args);
    if (!built || !std::holds_alternative<TextSpan>(*built)) {
        return {};
    }
    // Each link in its own colour: green while its focus target has the focus.
    const auto render = [this](const auto& self, const TextSpan& span) -> QString {
        // Only the span's own text is escaped; the children come back as finished HTML, and
        // escaping them again would show their tags as text.
        QString inner = span.text.toHtmlEscaped();
        for (const auto& child : span.children) {
            inner += self(self, child);
        }
        if (span.link.isEmpty()) {
            return inner;
        }
        const bool focused = (span.link == kTermsKey && termsFocused_) ||
                             (span.link == kPrivacyKey && privacyFocused_);
        // The three-argument arg fills all markers in one pass, so a "%1" inside the translated
        // text stays as it is; chained calls would replace it.
        return QStringLiteral(
                   "<a href=\"%1\" style=\"color:%2\"><span style=\"color:%2\">%3</span></a>")
            .arg(span.link.toHtmlEscaped(), focused ? kGreen : kBlue, inner);
    };
    // A lambda cannot name itself, so it gets itself as an argument in order to recurse.
    return render(render, std::get<TextSpan>(*built));
}

void WarpLicenseDialogModel::setLinkFocused(const QString& link, bool focused) {
    bool* flag = link == kTermsKey     ? &termsFocused_
                 : link == kPrivacyKey ? &privacyFocused_
                                       : nullptr;
    // An unknown link has no flag and is ignored; a repeated state emits nothing, which spares a
    // rebuild of the text.
    if (flag == nullptr || *flag == focused) {
        return;
    }
    *flag = focused;
    emit focusChanged();
}

bool WarpLicenseDialogModel::linkKeyReleased(const QString& link, int key) {
    switch (key) {
        case Qt::Key_Select:
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Tab:
            // The key counts as consumed even if openLink finds no opener or an unknown link.
            openLink(link);
            return true;
        default:
            return false;
    }
}

void WarpLicenseDialogModel::openLink(const QString& link) {
    if (!openLink_) {
        return;
    }
    if (link == kTermsKey) {
        openLink_(termsPage_);
    } else if (link == kPrivacyKey) {
        openLink_(privacyPage_);
    }
}

}  // namespace velqor
