#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace velqor {

class Translations;

// The texts of one string tree for QML, by key path. Views reach it as
// `Strings.tr` and pass the key as a string literal, so a test can check
// every key they use:
//
//   text: Strings.tr.t("pages.settings.title")
//   text: Strings.tr.f("pages.proxies.delay.result", {delay: 250})
//   text: Strings.tr.rich("dialogs.warpLicense.description", {tos: "tos", privacy: "privacy"})
//
// `t` and `f` give plain text: show them with textFormat: Text.PlainText, since
// outside values (names, messages) go into templates as they are. `rich`
// gives escaped styled text with <a href> links for textFormat: Text.StyledText.
// A key that is missing, or used with the wrong call, gives the key path and a
// warning in the log.
class StringTable : public QObject {
    Q_OBJECT

  public:
    StringTable(std::shared_ptr<const Translations> translations, QObject* parent = nullptr);
    ~StringTable() override;

    // A constant or composed text.
    Q_INVOKABLE QString t(const QString& key) const;
    // A template or plural text with its named parameters.
    Q_INVOKABLE QString f(const QString& key, const QVariantMap& params) const;
    // A rich text as styled text; `links` maps each link parameter to the href
    // its link gets (the view's onLinkActivated receives it).
    Q_INVOKABLE QString rich(const QString& key, const QVariantMap& links) const;

  private:
    QString fail(const QString& key, const QString& why) const;

    std::shared_ptr<const Translations> translations_;
};

}  // namespace velqor
