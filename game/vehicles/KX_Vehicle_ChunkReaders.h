// The vehicles' game chunk in level files: the tracks that vehicles follow.
#pragma once

class KX_Vehicle_ChunkReaders {
public:
    // Registers the component's tags with the game's chunk parser.
    static void Register();
};
