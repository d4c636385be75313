// The HUD's game chunk in level files: the map of the level.
#pragma once

class KX_HUD_ChunkReaders {
public:
    // Registers the component's tags with the game's chunk parser.
    static void Register();
};
