// The game core's chunks in level files: player setup, statistics, video subtitles and the game state.
// The checkpoint-only music chunk is not among the game's tags: level files never hold it.
#pragma once

class KX_Core_ChunkReaders {
public:
    // Registers the component's tags with the game's chunk parser.
    static void Register();
};
