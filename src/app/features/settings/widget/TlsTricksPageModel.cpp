/*
 * Lays out the TLS page as one master switch followed by rows that are each tied to it through
 * enableWhile(). The range rows share one options builder, which supplies the functions that turn
 * a stored range into a subtitle, into the field's starting text and back from typed text.
 * ValuePreferenceWidget then uses these when it draws the row and when a tap opens its dialog. The
 * rows appear in the order in which they are added here.
 */
#include "features/settings/widget/TlsTricksPageModel.h"

#include "core/localization/Translations.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/model/SettingsTexts.h"
#include "features/settings/widget/ChoicePreferenceWidget.h"
#include "features/settings/widget/ValuePreferenceWidget.h"

namespace velqor {

namespace {

using RangeTile = ValuePreferenceWidget<OptionalRange, QString>;

// A range row: the subtitle by `present` (or `format` when `formatted`), the
// field starting with `format`, read back without allowing the empty text.
RangeTile::Options rangeOptions(QString title, QString icon, QString notSet, bool formatted) {
    // No validator is set, so the check of typed text rests on tryParse(), which returns an
    // optional. The lambdas are kept by the tile and run long after this function returns, which
    // is why notSet and formatted are captured by value.
    return {
        .title = std::move(title),
        .icon = std::move(icon),
        .presentValue = [notSet, formatted](const OptionalRange& range) -> std::optional<QString> {
            // With formatted set, the subtitle is the same text the input field starts with, and
            // notSet is not used. The widget would fall back to its own text form only if this
            // gave no value.
            return formatted ? range.format() : range.present(notSet);
        },
        .formatInputValue = [](const OptionalRange& range) -> std::optional<QString> {
            return range.format();
        },
        .inputToValue = [](const QString& text) { return OptionalRange::tryParse(text, false); }};
}

}  // namespace

TlsTricksPageModel::TlsTricksPageModel(QObject* parent) : PreferencePageModel(parent) {}

void TlsTricksPageModel::buildTiles(ProviderContainer& container,
                                    const std::shared_ptr<const Translations>& t) {
    const auto& tricks = t->pages().settings().tlsTricks();
    const QString notSet = t->common().notSet();
    // This is the preference that gates the rows below, so it is passed to every enableWhile()
    // call and is itself added without one.
    const auto& fragment = ConfigOptions::enableTlsFragment;
    addSwitch(container, fragment, tricks.enable(), QStringLiteral("content_cut"));
    enableWhile(container, fragment,
                add(new ChoicePreferenceWidget<QString>(
                    container, ConfigOptions::fragmentPackets,
                    {.title = tricks.packets(),
                     .icon = QStringLiteral("layers"),
                     .choices = SettingsTexts::fragmentPacketChoices(),
                     .presentChoice = [t](const QString& value) {
                         // The translations are captured as a shared pointer, which keeps them
                         // alive for as long as the tile may ask for a label.
                         return SettingsTexts::fragmentPackets(value, *t);
                     }})));
    enableWhile(container, fragment,
                add(new RangeTile(
                    container, ConfigOptions::tlsFragmentSize,
                    rangeOptions(tricks.size(), QStringLiteral("straighten"), notSet, false))));
    enableWhile(
        container, fragment,
        add(new RangeTile(container, ConfigOptions::tlsFragmentSleep,
                          rangeOptions(tricks.sleep(), QStringLiteral("snooze"), notSet, false))));
    // addSwitch() hands back the tile it made, so a switch can be gated in the same way as the
    // value rows.
    enableWhile(container, fragment,
                addSwitch(container, ConfigOptions::enableTlsMixedSniCase,
                          tricks.mixedSniCase().enable(), QStringLiteral("text_fields")));
    enableWhile(container, fragment,
                addSwitch(container, ConfigOptions::enableTlsPadding, tricks.padding().enable(),
                          QStringLiteral("expand")));
    // This is the one range row that passes true: its subtitle comes from format(), while the size
    // and sleep rows above use present() with the "not set" text.
    enableWhile(container, fragment,
                add(new RangeTile(container, ConfigOptions::tlsPaddingSize,
                                  rangeOptions(tricks.padding().size(),
                                               QStringLiteral("straighten"), notSet, true))));
}

}  // namespace velqor
