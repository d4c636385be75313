/*
 * Runs a dropship that shoots at the train on a timer and leaves a wreck when it dies.
 * StateDefault counts the timer down and calls FireMissile, which gets its target from the base
 * class and its start point from GetRailPosition. Both use the rail index, which moves on only
 * after a launch. OnDeath makes the blast and the wreck before the base class handles the death.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC_AttackVirud.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Render.h"
#include "game/core/KX_Connection.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

const uint32_t KX_ServerEntity_WaveNPC_AttackVirud::s_auRocketMarkers[kRailCount] = {0x0D988782u, 0x0D989E08u,
                                                                                     0x0D988783u, 0x0D989E09u};
Tavik_Hashed_List<KX_ServerEntity_WaveNPC_AttackVirud> KX_ServerEntity_WaveNPC_AttackVirud::s_xList(4);

namespace {
constexpr uint32_t kLogFlags = 2;
constexpr uint32_t kNoGuid = 999;
}  // namespace

// Tavik_Entity_Server is a virtual base, so the class of the complete object has to pass it the
// GUID itself.
KX_ServerEntity_WaveNPC_AttackVirud::KX_ServerEntity_WaveNPC_AttackVirud(KX_ServerCutscene_Actor_WaveNPC* actor,
                                                                         int32_t skinIndex, int32_t animationIndex,
                                                                         uint32_t animationMode, float animationStart,
                                                                         uint32_t guid, float missileLeadTime)
    : Tavik_Entity_Server(guid),
      KX_ServerEntity_WaveNPC(actor, skinIndex, animationIndex, animationMode, animationStart, guid) {
    m_iKind = kKind;
    m_fMissileLeadTime = missileLeadTime;
    SetFlags(GetFlags() | FLAG_LARGE);
    // The destructor takes the entity out again, so the list never keeps a pointer to a destroyed
    // dropship.
    s_xList.AddToList(this);
}

KX_ServerEntity_WaveNPC_AttackVirud::~KX_ServerEntity_WaveNPC_AttackVirud() { s_xList.Remove(this); }

void KX_ServerEntity_WaveNPC_AttackVirud::StateDefault() {
    KX_ServerEntity_WaveNPC::StateDefault();
    // While a cutscene holds the camera the world's bodies stand still: a missile launched then would hang
    // at its rail, meet the next ones there when play resumes and blow up the dropship that fired it. The
    // dropship holds its fire (and its timer) until the camera is back.
    if (!m_bFiringEnabled || Tavik_Render::s_bCutsceneHasCameraControl) {
        return;
    }
    m_fMissileTimer -= Tavik_Timers::s_fGameTime;
    if (m_fMissileTimer <= 0.0f) {
        // The timer starts at zero, so the first missile goes on the first step that gets this
        // far. It restarts at the full interval whatever the overshoot: 0.01 left and a 0.03 step
        // give -0.02, then 2.0. The reset comes before the launch, so a try without a target also
        // costs the full wait.
        m_fMissileTimer = kMissileInterval;
        FireMissile();
    }
}

Tavik_Vector_3 KX_ServerEntity_WaveNPC_AttackVirud::GetRailPosition(const Tavik_Matrix_3x3& orientation) const {
    const KX_ClientEntity_WaveNPC* const client = KX_ClientEntity_WaveNPC::FindEntity(GetGuid());
    if (client != nullptr && !client->IsDestroyed() && client->GetAnimation() != nullptr) {
        Tavik_Vector_3 marker;
        if (client->GetAnimation()->GetMarkerLocationFromHash(s_auRocketMarkers[m_uRocketMarkerIndex], &marker,
                                                                nullptr, false)) {
            // The marker is relative to the model, so it is turned by the craft's orientation
            // before the craft's position is added.
            return orientation * marker + GetPosition();
        }
    }
    return GetPosition() + orientation * Tavik_Vector_3(0.0f, 0.0f, 5.0f);
}

void KX_ServerEntity_WaveNPC_AttackVirud::FireMissile() {
    const Tavik_Matrix_3x3 orientation = m_pxWaveActor != nullptr ? m_pxWaveActor->GetOrientation() : Tavik_Matrix_3x3();
    Tavik_Vector_3 target;
    if (!GetTrainTarget(m_fMissileLeadTime, true, target)) {
        return;
    }
    const Tavik_Vector_3 start = GetRailPosition(orientation);
    // The missile leaves along the craft's own forward axis, wherever the target lies; the target
    // is handed over separately.
    const Tavik_Vector_3 velocity = orientation * Tavik_Vector_3(0.0f, 0.0f, kMissileSpeed);
    KX_ServerEntity_Projectile::CreateAndLaunch(kMissileType, start, velocity, GetGuid(), true, target);
    KX_Connection::Log(kLogFlags, u"Wave NPC %u (%s) launches a missile from rail %u at the train", GetGuid(),
                       GetKindName(), m_uRocketMarkerIndex);
    // The rails go 0, 1, 2, 3 and back to 0; the remainder keeps the index inside the marker
    // table.
    m_uRocketMarkerIndex = (m_uRocketMarkerIndex + 1) % kRailCount;
}

void KX_ServerEntity_WaveNPC_AttackVirud::OnDeath(const KX_Msg_Damage& damage) {
    const Tavik_Vector_3 position = GetPosition();
    KX_SpecialFX_System::MakeGlobalPFX(kDeathEffect, position, Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f), kNoGuid, 15);
    Tavik_Vector_3 velocity(0.0f, 0.0f, 0.0f);
    // The wreck keeps the craft's speed along its track; without an actor, track or cutscene it
    // starts at rest.
    if (!GetActorVelocity(velocity)) {
        velocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    }
    KX_ServerEntity_Projectile::CreateAndLaunch(kWreckType, position, velocity, GetGuid(), false,
                                                Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    KX_ServerEntity_WaveNPC::OnDeath(damage);
}
