#include "game/menus/KX_MenuTiles.h"

#include "engine/render/Tavik_TiledTextureManagement.h"
#include "game/menus/KX_Menus.h"

bool KX_MenuTiles::RenderTileByHash(uint32_t tileHash, uint32_t colour, float opacity, float left, float top,
                                    float right, float bottom, bool flipVertical, bool flipHorizontal,
                                    const Tavik_Bounding_Rectangle* clip) {
    const InternalTiledTextureInfo* const tile = Tavik_TiledTextureManagement::GetTileInfoByHash(tileHash);
    // Without its tile or its texture a widget piece is left out: a plain quad in its place would cover
    // the page.
    if (tile == nullptr || tile->m_iTextureIndex < 0) {
        return false;
    }
    KX_Menus::RenderTile(tile, colour, opacity, left, top, right, bottom, flipVertical, flipHorizontal, clip);
    return true;
}
