/*
 * Holds the current string tree and replaces the QML-facing table when a new one arrives.
 * Observers are notified only after the tree, the table and Qt's own catalogue agree on the new
 * locale.
 */
#include "core/localization/Strings.h"

#include <QQmlEngine>

#include "core/localization/Translations.h"

namespace velqor {

Strings::Strings(QObject* parent)
    : QObject(parent),
      translations_(std::make_shared<const Translations>()),
      table_(new StringTable(translations_, this)) {
    // The table is handed to QML through tr, so the engine is told not to garbage-collect it; this
    // object stays its owner.
    QQmlEngine::setObjectOwnership(table_, QQmlEngine::CppOwnership);
}

Strings::~Strings() = default;

void Strings::setTranslations(std::shared_ptr<const Translations> translations) {
    if (!translations || translations == translations_) {
        return;
    }
    // Compared before the move below overwrites the old tree.
    const bool localeChanged = translations->locale() != translations_->locale();
    translations_ = std::move(translations);
    auto* previous = table_.data();
    table_ = new StringTable(translations_, this);
    QQmlEngine::setObjectOwnership(table_, QQmlEngine::CppOwnership);
    if (localeChanged) {
        qtTranslations_.apply(translations_->locale());
    }
    emit translationsChanged();
    if (localeChanged) {
        // Qt Quick's own texts are bound through its translation functions.
        if (auto* engine = qmlEngine(this)) {
            engine->retranslate();
        }
    }
    if (previous != nullptr) {
        // Deletion waits for the event loop, as QML code that is still running may hold the old
        // table.
        previous->deleteLater();
    }
}

QString Strings::locale() const {
    return translations_->locale().name();
}

bool Strings::rightToLeft() const {
    return translations_->locale().isRightToLeft();
}

}  // namespace velqor
