// The console half of the in-game frame: nothing to do per frame on this console, and the default
// control scheme for the remote with a Nunchuk.
#include "game/core/KX_Game_Core.h"

#include "game/core/KX_PlayerProfile.h"

// Controller 0's identifiers: axes 3 to 6 are the stick x and y, the twist and the pointer y; 449 to
// 460 the buttons A, B, C, Z, pad up, down, left, right, plus, minus, 1, 2; 461 the Nunchuk shake and
// 462, 463 its tilts.
const uint32_t g_axKeyConfigs[1][60] = {{
    6,   5,   3,   4,                     // 0 to 3
    0,   0,   0,   0,                     // 4 to 7
    452, 450,                             // 8, 9
    0,   0,                               // 10, 11
    454, 0,                               // 12, 13
    449, 449, 451, 449, 449,              // 14 to 18
    461, 462, 463,                        // 19 to 21
    456, 459, 458, 456, 455,              // 22 to 26
    5,                                    // 27
    453, 454, 455, 456,                   // 28 to 31
    449, 450, 458, 457, 457, 0,   456,    // 32 to 38
    4,   3,                               // 39, 40
    453, 454, 457, 458,                   // 41 to 44
    453, 454, 455, 456,                   // 45 to 48
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 49 to 58
    96,                                   // 59
}};

namespace {
constexpr uint32_t kFirstButton = 449;
constexpr uint32_t kLastButton = 464;
constexpr uint32_t kButtonsPerController = 16;
constexpr uint32_t kFirstAxis = 3;
constexpr uint32_t kLastAxis = 6;
constexpr uint32_t kAxesPerController = 4;
constexpr uint32_t kNumSchemes = sizeof g_axKeyConfigs / sizeof g_axKeyConfigs[0];
}  // namespace

void KX_Game_Core::Platform_Initialise() {}
void KX_Game_Core::Platform_Update() {}
void KX_Game_Core::Platform_Shutdown() {}
void KX_Game_Core::Platform_CreateLocalPlayer(uint32_t /*index*/, KX_ClientActor_Player* /*player*/) {}
void KX_Game_Core::Platform_PostCheckpointLoad() {}

void KX_Game_Core::Platform_FillOutDefaultKeyConfig(KX_PlayerKeyConfig& config, uint32_t scheme, uint32_t controller) {
    const uint32_t* source = g_axKeyConfigs[scheme < kNumSchemes ? scheme : 0];
    for (uint32_t slot = 0; slot < KX_PlayerKeyConfig::kNumSlots; ++slot) {
        uint32_t key = source[slot];
        if (key >= kFirstButton && key <= kLastButton) {
            key += kButtonsPerController * controller;
        } else if (key >= kFirstAxis && key <= kLastAxis) {
            key += kAxesPerController * controller;
        }
        config.m_auKeys[slot] = key;
    }
}
