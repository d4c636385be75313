// The game's answer when a tannoy's line cannot start: try it again a second later or move on. Lines
// wait for another tannoy line to end; a companion's line is retried only while all three bio-chips
// are disabled (it comes back when a chip does), and never once the level has failed, every local
// player is dead or, for optional chatter, the profile has silenced chatter.
#include "engine/entities/Tavik_ClientEntity_Tannoy.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"

namespace {

// The line's flag byte: spoken by a companion chip (any of three bits), silenced by the chatter option.
constexpr uint32_t kCompanionLine = 0x2u | 0x4u | 0x8u;
constexpr uint32_t kOptionalChatter = 0x10u;
constexpr int32_t kLevelFailed = -1;
constexpr int32_t kChatterSilenced = 1;

}  // namespace

bool Tavik_ClientEntity_Tannoy::Project_ShouldReattemptPlaying(uint32_t /*sound*/, uint32_t lineFlags) {
    if (TannoyDialogueMemory::AnyPlaying()) {
        return true;
    }
    if ((lineFlags & kCompanionLine) == 0) {
        return false;
    }
    if (KX_Game_Core::s_eLevelStatus == kLevelFailed || KX_Game_Core::AreAllLocalPlayersDead()) {
        return false;
    }
    if ((lineFlags & kOptionalChatter) != 0) {
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr && profile->m_iChipChatterLevel == kChatterSilenced) {
            return false;
        }
    }
    const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(0);
    return player != nullptr && player->IsChipDisabled(KX_BIOCHIP_ZORU) && player->IsChipDisabled(KX_BIOCHIP_DODEZA) &&
           player->IsChipDisabled(KX_BIOCHIP_DAZIDI);
}
