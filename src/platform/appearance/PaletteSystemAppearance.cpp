/*
 * Derives the dark preference from the application palette, at construction and again on a palette
 * change, and signals only when the answer flips.
 */
#include "platform/appearance/PaletteSystemAppearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace velqor::platform {

PaletteSystemAppearance::PaletteSystemAppearance(QObject* parent) : SystemAppearance(parent) {
    update();
    // The application object receives ApplicationPaletteChange whenever the
    // platform theme's palette changes.
    qGuiApp->installEventFilter(this);
}

bool PaletteSystemAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) {
        update();
    }
    // False lets the event travel on; the filter only watches.
    return false;
}

void PaletteSystemAppearance::update() {
    const QPalette palette = QGuiApplication::palette();
    // Window lightness 30 with text 230 is dark; equal values count as light.
    const bool dark = palette.color(QPalette::Window).lightness() <
                      palette.color(QPalette::WindowText).lightness();
    if (dark != dark_) {
        dark_ = dark;
        emit changed();
    }
}

}  // namespace velqor::platform
