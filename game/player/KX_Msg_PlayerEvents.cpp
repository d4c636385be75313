/*
 * Packs health and the mines flag into one word, dropping fractions: 99.7 with mines placed gives
 * (99 << 23) | 0x00400000.
 */
#include "game/player/KX_Msg_PlayerEvents.h"

uint32_t KX_Msg_PlayerOnlyUpdate::PackWord(float health, bool minesPlaced) {
    uint32_t value = 0;
    if (health >= static_cast<float>(kMaxHealthValue)) {
        value = kMaxHealthValue;
    } else if (health > 0.0f && health < 1.0f) {
        value = 1;
    } else if (health > 0.0f) {
        value = static_cast<uint32_t>(health);
    }
    return (value << kHealthShift) | (minesPlaced ? kMinesPlacedBit : 0u);
}
