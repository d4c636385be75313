/*
 * Runs a bomber that holds one bomb at a time: m_bBombDropped blocks the next drop until
 * EnableFiring(true) clears it. On a train level that call has to come from outside, while
 * elsewhere StateDefault makes it itself when the re-arm timer runs out. UpdateVision picks the
 * player, and StateDefault works with that choice until the next look. StateDead adds the wreck in
 * the one call that destroys the entity.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC_SunLegion.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_Connection.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace {
constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kLogFlags = 2;
}  // namespace

// The first look comes after a random time, which keeps bombers made together from all searching
// in the same frame.
KX_ServerEntity_WaveNPC_SunLegion::KX_ServerEntity_WaveNPC_SunLegion(KX_ServerCutscene_Actor_WaveNPC* actor,
                                                                     int32_t skinIndex, int32_t animationIndex,
                                                                     uint32_t animationMode, float animationStart,
                                                                     uint32_t guid)
    : Tavik_Entity_Server(guid),
      KX_ServerEntity_WaveNPC(actor, skinIndex, animationIndex, animationMode, animationStart, guid),
      m_fVisionTimer(DrawUniform()) {
    m_iKind = kKind;
    SetFlags(GetFlags() | FLAG_LARGE);
    m_bTrainMode = actor != nullptr && (actor->m_uWaveFlags & kActorTrainMode) != 0;
}

bool KX_ServerEntity_WaveNPC_SunLegion::IsTrainMode() const {
    // The live actor's flag wins; the value kept from construction answers once there is no actor.
    return m_pxWaveActor != nullptr ? (m_pxWaveActor->m_uWaveFlags & kActorTrainMode) != 0 : m_bTrainMode;
}

void KX_ServerEntity_WaveNPC_SunLegion::EnableFiring(bool enable) {
    m_bFiringEnabled = enable;
    // Disabling leaves the bomb state and the re-arm timer as they are.
    if (enable) {
        m_bBombDropped = false;
        m_fRearmTimer = kRearmTime;
    }
}

void KX_ServerEntity_WaveNPC_SunLegion::UpdateVision() {
    // Cleared first, so a player who has died or moved away is forgotten at the next look.
    m_uTargetGuid = kNoGuid;
    if (m_pxWaveActor == nullptr) {
        return;
    }
    const Tavik_Vector_3 own = m_pxWaveActor->GetPosition();
    for (Tavik_Hashed_List_It<KX_ServerActor_Player> it(KX_ServerActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerActor_Player* const player = it.GetCurrent();
        if (player->GetHealth() <= 0.0f) {
            continue;
        }
        const Tavik_Vector_3 where = player->GetPosition();
        const float dx = where.x - own.x;
        const float dz = where.z - own.z;
        // Height is left out, and the first match in list order wins, not the nearest. With dx 30
        // and dz 20 the sum is 1300 and the player is seen; with dz 25 it is 1525 and he is not.
        if (dx * dx + dz * dz < kVisionRangeSquared) {
            m_uTargetGuid = player->GetGuid();
            return;
        }
    }
}

void KX_ServerEntity_WaveNPC_SunLegion::StateDefault() {
    const bool trainMode = IsTrainMode();
    const float step = Tavik_Timers::s_fGameTime;
    if (!trainMode) {
        m_fVisionTimer -= step;
        if (m_fVisionTimer <= 0.0f) {
            UpdateVision();
            m_fVisionTimer = kVisionInterval;
        }
        m_fRearmTimer -= step;
        if (m_fRearmTimer <= 0.0f) {
            // This also brings firing back after an EnableFiring(false), and it restarts the
            // timer, so it does not run again in the next frame.
            EnableFiring(true);
        }
    }
    if (!m_bFiringEnabled || m_bBombDropped || m_pxWaveActor == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = m_pxWaveActor->GetPosition();
    const Tavik_Vector_3 still(0.0f, 0.0f, 0.0f);
    if (trainMode) {
        KX_ServerEntity_Projectile::CreateAndLaunch(kTrainBombType, position, still, GetGuid(), false, still);
        m_bBombDropped = true;
        KX_Connection::Log(kLogFlags, u"Wave NPC %u (%s) drops a bomb on the train", GetGuid(), GetKindName());
    } else if (m_uTargetGuid != kNoGuid && KX_ServerActor_Player::s_xList.FindObject(m_uTargetGuid) != nullptr) {
        // The guid may date from an earlier frame, so the player was looked up again before this
        // drop. With no target the bomb stays ready for a later frame.
        KX_ServerEntity_Projectile::CreateAndLaunch(kPlayerBombType, position, still, GetGuid(), true, still);
        m_bBombDropped = true;
        KX_Connection::Log(kLogFlags, u"Wave NPC %u (%s) drops a bomb on player %u", GetGuid(), GetKindName(),
                           m_uTargetGuid);
    }
}

void KX_ServerEntity_WaveNPC_SunLegion::StateDead() {
    // Taken before the base call, which may destroy the entity; without it, a later call on a
    // destroyed bomber would launch another wreck.
    const bool alreadyGone = IsDestroyed();
    KX_ServerEntity_WaveNPC::StateDead();
    if (alreadyGone || !IsDestroyed()) {
        return;
    }
    // The wreck leaves from the engine of the model the clients draw; without it, none.
    const KX_ClientEntity_WaveNPC* const client = KX_ClientEntity_WaveNPC::FindEntity(GetGuid());
    Tavik_Vector_3 engine;
    if (client == nullptr || client->IsDestroyed() || !client->GetMarkerPosAndOri(kEngineMarker, &engine, nullptr)) {
        return;
    }
    const Tavik_Vector_3 direction = DrawDirection();
    // A draw of 0.5 gives a speed of 10 + 20 * 0.5 = 20.
    const Tavik_Vector_3 velocity = direction * (10.0f + 20.0f * DrawUniform());
    KX_ServerEntity_Projectile::CreateAndLaunch(kWreckType, engine, velocity, GetGuid(), true,
                                                Tavik_Vector_3(0.0f, 0.0f, 0.0f));
}
