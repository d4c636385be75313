// The game's server message handler: the switchboard for every message addressed to the server half
// of the game rather than to an entity. Installed on the machine that runs the server.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

class KX_Server {
public:
    // Game messages the server acts on.
    enum MESSAGE_ID : uint16_t {
        MSG_CUTSCENE_PROFILE_REQUEST = 91,
        MSG_PASS_TO_PLAYERS_A = 0x8004,
        MSG_LEVEL_COMPLETE = 0x8005,
        MSG_CHECKPOINT_REACHED = 0x8007,
        MSG_LEVEL_FAILED = 0x8014,
        MSG_PASS_TO_PLAYERS_B = 0x8015,
        MSG_PASS_TO_PLAYERS_C = 0x801D,
        MSG_ADAPTIVE_MUSIC_A = 0x8030,
        MSG_ADAPTIVE_MUSIC_B = 0x8031,
        MSG_SCORE_REQUEST = 0x8079,
        MSG_SCORE_CHARACTER = 0x807A,
        MSG_LOBBY_STATUS = 0x8087,
        MSG_LOBBY_READY = 0x8088,
    };

    static bool MessageHandler(Tavik_Message* message);

    // Whether a level-end or checkpoint message may act on the server: only the server's own code and the
    // entities the server owns may end a level or take a checkpoint.
    static bool IsFromServerAuthority(const Tavik_Message* message);

    // The multiplayer fail reason a level-failed message carries (3 when it carries none or another value).
    static int32_t GetFailReason(const Tavik_Message* message);
};
