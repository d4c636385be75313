// The AI's game chunks in level files: cover and emerge points, and the NPC templates.
#pragma once

class KX_AI_ChunkReaders {
public:
    // Registers the component's tags with the game's chunk parser.
    static void Register();
};
