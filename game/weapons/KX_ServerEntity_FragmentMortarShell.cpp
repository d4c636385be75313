/*
 * Drops the shell under hand-applied gravity and, once it has an aim point, bursts it when it
 * comes close enough horizontally. The burst spreads the bomblets evenly around a circle with some
 * random play and gives each one the shell's stored damage. Bomblet count, damage and aim point
 * must therefore be set before the burst. All of them are saved behind a version number, and
 * loading commits them only after every read has succeeded.
 */
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"

#include <cmath>

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Settings.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarBomblet.h"

const KX_DamageBlock KX_ServerEntity_FragmentMortarShell::s_xDefaultBombletDamage(5.0f, 55.0f, 0.0f, 0.0f, 0.0f);

namespace {
constexpr uint16_t kEffectFlags = 0xF;
constexpr uint32_t kLogFlags = 0x1;
constexpr Tavik_AI_Sound_Type kExplosionSoundType = static_cast<Tavik_AI_Sound_Type>(6);
constexpr uint32_t kStoryGame = 0;
// Save sizes of the shell's own fields by version.
constexpr uint32_t kVersion1Bytes = 40;

float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

}  // namespace

// The damage block in component order, as saves carry it.
bool KX_ServerEntity_FragmentMortarShell::WriteDamage(Tavik_DataWriter& writer, const KX_DamageBlock& damage) {
    // Stops at the first failed write. The bomblet's save record uses this too, so a change of
    // layout affects both.
    for (const float component : damage.m_afComponents) {
        if (!writer.WriteFloat(component)) {
            return false;
        }
    }
    return true;
}

bool KX_ServerEntity_FragmentMortarShell::ReadDamage(Tavik_DataReader& reader, KX_DamageBlock& damage) {
    // A failure midway leaves the earlier components already overwritten, which is why callers
    // pass a local block.
    for (float& component : damage.m_afComponents) {
        if (!reader.ReadFloat(component)) {
            return false;
        }
    }
    return true;
}

KX_ServerEntity_FragmentMortarShell::KX_ServerEntity_FragmentMortarShell(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Grenade(kModelHash, guid, kClassification) {
    // The dynamics system would pull at full strength; the shell applies half gravity itself.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
    }
    if (KX_Settings::s_eGameType == kStoryGame && KX_Settings::s_uLevel == kHalfGravityLevel) {
        SetUpdateClientEveryFrame(true);
    }
}

KX_ServerEntity_FragmentMortarShell::~KX_ServerEntity_FragmentMortarShell() = default;

void KX_ServerEntity_FragmentMortarShell::SetTargetPos(const Tavik_Vector_3& position) {
    m_xTargetPosition = position;
    // A separate flag is needed because the origin is both the initial value and a possible aim
    // point.
    m_bHasTarget = true;
}

void KX_ServerEntity_FragmentMortarShell::Update() {
    if (m_pxDynamicObject != nullptr) {
        Tavik_Vector_3 impulse = m_pxDynamicObject->GetLinImpulse();
        // Scaled by the time slice so that the fall does not depend on the frame rate. Were the
        // gravity -10, a slice of 0.1 s would add -0.5. It is applied before the grenade's update.
        impulse.y += 0.5f * Tavik_Dynamics_System::s_fGravity * Tavik_Timers::GetGameTimeSlice();
        SetLinImpulse(impulse);
    }
    KX_ServerEntity_Grenade::Update();
    // Without an aim point the distance test is skipped, and a shell that the grenade's update has
    // just ended must not go on to it.
    if (!m_bHasTarget || IsDestroyed()) {
        return;
    }
    const Tavik_Vector_3 position = GetPosition();
    const float dx = m_xTargetPosition.x - position.x;
    const float dz = m_xTargetPosition.z - position.z;
    // Height is left out, so a shell passing high above the point still bursts. Offsets of 0.6 and
    // 0.6 give 0.72 and burst it; 0.8 and 0.8 give 1.28 and do not.
    if (dx * dx + dz * dz < kBurstSquaredDistance) {
        TimerReachedZero();
    }
}

void KX_ServerEntity_FragmentMortarShell::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    // Marked before the bomblets are made, so that a further call during the burst returns at the
    // test above.
    SetThisAndClientsAsDestroyed();
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    const Tavik_Vector_3 position = GetPosition();
    const uint32_t firer = GetFirerGuid();
    KX_Connection::Log(kLogFlags, u"Shell %u from %u bursts into %u bomblets at (%.2f, %.2f, %.2f)", GetGuid(), firer,
                       m_uBombletCount, position.x, position.y, position.z);
    // Only a live player's shell is reported to the AI here; one fired by anyone else bursts
    // without this sound.
    if (IsLivePlayer(firer)) {
        Tavik_AI_Sound_System::TriggerSoundForAI(position, kExplosionNoiseRadius, firer, kExplosionNoise,
                                                 kExplosionSoundType, true, 1.0f);
    }
    // A count of zero would divide by zero; the step is then 0, the loop does not run and the
    // burst effect is still shown.
    const float step = m_uBombletCount != 0 ? 2.0f * Tavik_Maths::PI / static_cast<float>(m_uBombletCount) : 0.0f;
    for (uint32_t index = 0; index < m_uBombletCount; ++index) {
        // Each bomblet strays at most a quarter step from its own direction. Six bomblets have a
        // step of 60 degrees, so each lies within 15 degrees of its multiple of 60 and neighbours
        // stay at least 30 degrees apart.
        const float yaw = step * static_cast<float>(index) - 0.25f * step + 0.5f * step * Draw();
        const float rise = -1.0f + 1.1f * Draw();
        const Tavik_Vector_3 velocity(kBombletSpeed * std::sin(yaw), rise, kBombletSpeed * std::cos(yaw));
        // Starts each bomblet half a unit out along its path instead of all at one point. The
        // sideways speed of 3 means the vector being normalised is never zero.
        const Tavik_Vector_3 launchPoint = position + velocity.Normalised() * 0.5f;
        KX_ServerEntity_Projectile* const made =
            CreateAndLaunch(kBombletType, launchPoint, velocity, firer, false, Tavik_Vector_3());
        // The cast gives null when nothing was made or the entity is of another class, and the
        // damage is then not handed over.
        if (auto* const bomblet = dynamic_cast<KX_ServerEntity_FragmentMortarBomblet*>(made)) {
            bomblet->SetDamage(m_xBombletDamage);
        }
    }
    Tavik_Quat rotation;
    rotation.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 2.0f * Tavik_Maths::PI * Draw());
    KX_SpecialFX_System::MakeGlobalPFX(kBurstEffect, position, rotation, 999, kEffectFlags);
}

uint32_t KX_ServerEntity_FragmentMortarShell::GetChunkBufferSize() {
    // The 40 bytes are the count (4), the damage (20), the aim point (12) and its flag (4); the
    // leading 4 are the version.
    return 4 + KX_ServerEntity_Projectile::GetChunkBufferSize() + kVersion1Bytes;
}

bool KX_ServerEntity_FragmentMortarShell::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The order here must match the reads in InitialiseFromChunkBuffer, since the record holds no
    // field names.
    return writer.WriteU32(kSaveVersion) && WriteProjectileBlock(writer) && writer.WriteU32(m_uBombletCount) &&
           WriteDamage(writer, m_xBombletDamage) && writer.WriteVector3(m_xTargetPosition) &&
           writer.WriteU32(m_bHasTarget ? 1u : 0u);
}

bool KX_ServerEntity_FragmentMortarShell::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version) || !ReadProjectileBlock(reader)) {
        reader.SetError();
        return false;
    }
    // A newer version is accepted after the projectile's block, and the shell's own fields keep
    // the values they had.
    if (version > kSaveVersion) {
        return true;
    }
    uint32_t count = 0;
    KX_DamageBlock damage;
    // A count past what a burst can sensibly make is not taken: each bomblet is an entity.
    if (!reader.ReadU32(count) || !ReadDamage(reader, damage) || count > kMaxSavedBomblets) {
        reader.SetError();
        return false;
    }
    Tavik_Vector_3 target;
    uint32_t hasTarget = 0;
    // Version 0 ends after the damage, so reading on would take bytes that are not the shell's.
    if (version >= 1 && !(reader.ReadVector3(target) && reader.ReadU32(hasTarget))) {
        reader.SetError();
        return false;
    }
    // Nothing of the shell's own is assigned before this point, so a failed read or a refused
    // count, such as 17, leaves these fields as they were.
    m_uBombletCount = count;
    m_xBombletDamage = damage;
    if (version >= 1) {
        m_xTargetPosition = target;
        m_bHasTarget = hasTarget != 0;
    }
    return true;
}
