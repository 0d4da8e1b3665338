import QtQuick
import Velqor.App

// The theme mode tile on its own (the navigation drawer places it): the
// same row the general page shows first.
PreferenceTileView {
    id: row
    objectName: "themeModePrefTile"
    tile: tileModel.tiles.length > 0 ? tileModel.tiles[0] : null

    ThemeModePrefTileModel {
        id: tileModel
    }
}
