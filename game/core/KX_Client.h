// The game's client message handler: the switchboard for every message addressed to this machine's
// client half rather than to an entity. Installed on every machine that plays.
#pragma once

#include "engine/core/Tavik_Base.h"

struct KX_Msg_ClientExplosion;
struct Tavik_Message;

class KX_Client {
public:
    enum MESSAGE_ID : uint16_t {
        MSG_CONSUMED = 0x80,
        MSG_LEVEL_COMPLETE = 0x8005,
        MSG_LEVEL_FAILED = 0x8014,
        MSG_LEVEL_STATUS_RESET = 0x8057,
        MSG_SCORE_ADD_PLAYER = 0x8076,
        MSG_SCORE_REMOVE_PLAYER = 0x8077,
        MSG_SCORE_UPDATE = 0x8078,
        MSG_SCORE_CHARACTER = 0x807A,
        MSG_LOBBY_CONSUMED_A = 0x8084,
        MSG_LOBBY_CONSUMED_B = 0x8085,
        MSG_LOBBY_CONSUMED_C = 0x8086,
        MSG_LOBBY_STATUS = 0x8087,
        MSG_RULES_NOTICE = 0x808C,
        MSG_EXPLOSION = 0x8094,
        MSG_RESPAWN_FLARE = 0x809B,
    };

    static constexpr uint32_t kRulesNoticeLength = 32;

    static bool MessageHandler(Tavik_Message* message);
    static float GetConnectionIdleTime();

    // Whether the client handles a message while the main loop is outside its in-game state.
    static bool IsHandledOutsideGame(uint16_t id);
    // The text of a game-rules notice (empty for kinds without one).
    static void BuildRulesNotice(uint32_t kind, uint32_t value, char16_t* buffer, uint32_t capacity);
    // How strongly an explosion blurs the view of a player at this distance from its centre (0 to 1).
    static float GetExplosionBlurStrength(float distance);
    // What the client does about an explosion: the sound EQ, the world rumble and each local
    // player's blur.
    static void HandleExplosion(const KX_Msg_ClientExplosion& explosion);

    static float s_fConnectionProblemThreshold;
};
