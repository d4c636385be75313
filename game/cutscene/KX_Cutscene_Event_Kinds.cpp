/*
 * Creates the game's cutscene events by type number and carries out what they do when they fire.
 * Each kind acts in Trigger; the muzzle flash and the explosion also run on in UpdateAfterTrigger
 * and are ended by Finish. Those two keep the id of their effect, not a pointer, and look it up at
 * each use, with 0 standing for no effect. The wave and vehicle events keep no running state of
 * their own: they check the kind of the target or of the cutscene, cast to it and pass the command
 * on.
 */
#include "game/cutscene/KX_Cutscene_Event_Kinds.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_DamageBlock.h"
#include "game/core/KX_Damage_System.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/fx/KX_SpecialFX_System.h"

namespace {
namespace KX_Cutscene_Event_Kinds_scope {

// Fills the entity arguments of effects and damage, as a cutscene explosion has no entity behind
// it.
constexpr uint32_t kNoEntity = 999;

// Id 0 is answered here without asking the effect system. Callers must still test for null, since
// an effect can be gone while its id is kept.
Tavik_PFX_Entity_Effect* FindEffect(uint32_t id) {
    return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
}

// The version word that two kinds keep in front of the common record.
bool ReadLeadingVersion(Tavik_Chunk_Stream& stream, uint32_t& version) {
    return Tavik_ReadChunkU32(stream, version, Tavik_Cutscene_ChunkStrings::kBounds);
}

}  // namespace KX_Cutscene_Event_Kinds_scope
}  // namespace

using namespace KX_Cutscene_Event_Kinds_scope;

// Null means either an unknown type or a failed allocation, because nothrow new does not throw;
// the caller has to check for it. A new kind needs a case here before it can be created.
Tavik_Cutscene_Event* KX_AllocateCutsceneEvent(int32_t type, Tavik_Cutscene* cutscene) {
    switch (type) {
        case KX_Cutscene_Event_Ricochet::kType: return new (std::nothrow) KX_Cutscene_Event_Ricochet(cutscene);
        case KX_Cutscene_Event_MuzzleFlash::kType: return new (std::nothrow) KX_Cutscene_Event_MuzzleFlash(cutscene);
        case KX_Cutscene_Event_Explosion::kType: return new (std::nothrow) KX_Cutscene_Event_Explosion(cutscene);
        // Four types share one class, so the number is handed to the constructor and later picks
        // the command in Trigger.
        case KX_Cutscene_Event_WaveNPCFiringState::kTypeEnableFiring:
        case KX_Cutscene_Event_WaveNPCFiringState::kTypeDisableFiring:
        case KX_Cutscene_Event_WaveNPCFiringState::kTypeShootToMiss:
        case KX_Cutscene_Event_WaveNPCFiringState::kTypeShootToHit:
            return new (std::nothrow) KX_Cutscene_Event_WaveNPCFiringState(cutscene, type);
        case KX_Cutscene_Event_SimpleVehicle_AnimationChange::kType:
            return new (std::nothrow) KX_Cutscene_Event_SimpleVehicle_AnimationChange(cutscene);
        case KX_Cutscene_Event_SimpleVehicleRoute_Wait::kType:
            return new (std::nothrow) KX_Cutscene_Event_SimpleVehicleRoute_Wait(cutscene);
        case KX_Cutscene_Event_SimpleVehicle_SoundChange::kType:
            return new (std::nothrow) KX_Cutscene_Event_SimpleVehicle_SoundChange(cutscene);
        default: return nullptr;
    }
}

// ---- Muzzle flash ---------------------------------------------------------------------------------------

bool KX_Cutscene_Event_MuzzleFlash::GetMarkerPosition(Tavik_Vector_3& position, Tavik_Vector_3& direction) const {
    // The hierarchy test has to come before the cast below. On a false return neither output has
    // been written, so callers must not use them.
    if (m_pxCutscene == nullptr || m_pxCutscene->IsServerCutscene() || m_pxTargetActor == nullptr ||
        !m_pxTargetActor->IsHierarchyActor()) {
        return false;
    }
    const auto* const hierarchy = static_cast<const Tavik_Cutscene_Actor_Hierarchy*>(m_pxTargetActor);
    const Tavik_Animation* const animation = hierarchy->GetAnimation();
    if (animation == nullptr) {
        return false;
    }
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    if (!animation->GetMarkerLocationFromHash(m_uMarkerHash, &markerPosition, &markerOrientation, false)) {
        return false;
    }
    // The marker is given relative to the actor, so it is turned by the actor's orientation and
    // then shifted by his position: an unturned actor at (10, 0, 0) with a marker at (0, 1, 2)
    // gives (10, 1, 2).
    position = hierarchy->GetPosition() + hierarchy->GetOrientation() * markerPosition;
    // The third column of the combined rotation is the marker's own z axis in the world, and the
    // flash points along it.
    direction = (hierarchy->GetOrientation() * markerOrientation).GetColumn(2);
    return true;
}

void KX_Cutscene_Event_MuzzleFlash::Initialise() {
    Tavik_Cutscene_Event::Initialise();
    // With no id held, the first Trigger of this run creates an effect instead of restarting an
    // earlier one.
    m_uEffectId = 0;
}

void KX_Cutscene_Event_MuzzleFlash::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    Tavik_Vector_3 position;
    Tavik_Vector_3 direction;
    if (GetMarkerPosition(position, direction)) {
        Tavik_Matrix_3x3 orientation;
        Tavik_Maths::OrientationFromDirection(orientation, direction);
        // Fired again while it still holds an effect, the event moves that one to the marker and
        // restarts it, so a repeated flash does not pile up effects.
        if (m_uEffectId == 0) {
            m_uEffectId = Tavik_PFX_Entity_Effect::Create(position, orientation, m_uEffectHash, nullptr, kEffectFlags);
        } else if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectId)) {
            effect->SetPosition(position, false);
            effect->SetOrientation(orientation, 0);
            effect->Start();
        }
    }
    // Each firing gets the full duration again. If no effect could be made the time is set all the
    // same, but UpdateAfterTrigger returns on id 0 and never counts it down.
    m_fRemainingTime = m_fFlashDuration;
}

void KX_Cutscene_Event_MuzzleFlash::UpdateAfterTrigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::UpdateAfterTrigger(cutscene);
    if (m_uEffectId == 0) {
        return;
    }
    // The flash lasts its time in game time, whatever the scene's own clock does.
    const float step = Tavik_Timers::s_fGameTime;
    // A step of zero leaves the time as it is, and the subtraction stops at 0: a flash of 0.2 with
    // steps of 0.125 goes to 0.075 and then to 0, not below.
    if (step > 0.0f) {
        m_fRemainingTime = m_fRemainingTime > step ? m_fRemainingTime - step : 0.0f;
    }
    Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectId);
    if (effect == nullptr) {
        return;
    }
    if (m_fRemainingTime > 0.0f) {
        Tavik_Vector_3 position;
        Tavik_Vector_3 direction;
        // While time remains, the effect is placed anew at each update, so the flash follows the
        // moving marker.
        if (GetMarkerPosition(position, direction)) {
            Tavik_Matrix_3x3 orientation;
            Tavik_Maths::OrientationFromDirection(orientation, direction);
            effect->SetPosition(position, orientation, false);
        } else {
            // The id is kept, so the time runs on and the code below still ends the effect when it
            // is up.
            effect->Stop(true);
        }
        return;
    }
    // Time is up: the effect is ended outright and its id dropped, so later updates return early
    // and another Trigger creates a new effect.
    effect->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    m_uEffectId = 0;
}

void KX_Cutscene_Event_MuzzleFlash::Finish() {
    // Ends a flash that is still burning when the event finishes before its time has run out.
    if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectId)) {
        effect->m_uState = Tavik_PFX_Effect::STATE_DEAD;
        m_uEffectId = 0;
    }
}

// ---- Explosion ------------------------------------------------------------------------------------------

void KX_Cutscene_Event_Explosion::GetWorldPlacement(const Tavik_Cutscene* cutscene, Tavik_Vector_3& position,
                                                    Tavik_Vector_3& direction) const {
    // Outside a kill move the authored values are used as world coordinates just as they are.
    position = m_xPosition;
    direction = m_xDirection;
    if (cutscene != nullptr && cutscene->GetCutsceneType() == KX_Cutscene_KillMove::kCutsceneType) {
        const auto* const killMove = static_cast<const KX_Cutscene_KillMove*>(cutscene);
        const Tavik_Matrix_3x3& frame = killMove->GetFrameOrientation();
        direction = frame * m_xDirection;
        // The position is turned and shifted, the direction only turned: with an unturned frame at
        // (100, 0, 50), the authored point (0, 1, 2) lands at (100, 1, 52) and the direction stays
        // the same.
        position = killMove->GetFramePosition() + frame * m_xPosition;
    }
}

void KX_Cutscene_Event_Explosion::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // A scene that is catching up gets neither effect nor damage from the explosions it passes;
    // only the base part of the trigger has run.
    if (cutscene == nullptr || cutscene->IsCatchingUp()) {
        return;
    }
    uint16_t flags = kEffectFlags;
    if ((cutscene->GetFlags() & kCutsceneFlagIgnoreModuleLinking) != 0) {
        // Adds to the usual bits and replaces none: 0x0F becomes 0x2F.
        flags |= kEffectFlagIgnoreModuleLinking;
    }
    Tavik_Vector_3 position;
    Tavik_Vector_3 direction;
    GetWorldPlacement(cutscene, position, direction);
    // The server's effect goes out through the global call, which takes its rotation as a
    // quaternion, and no id is kept. Only the client branch records one, so the duration and
    // Finish act on the client's effect alone.
    if (cutscene->IsServerCutscene()) {
        Tavik_Matrix_3x3 orientation;
        Tavik_Maths::OrientationFromDirection(orientation, direction);
        Tavik_Quat rotation;
        rotation.FromMatrix(orientation);
        KX_SpecialFX_System::MakeGlobalPFX(m_uEffectHash, position, rotation, kNoEntity, flags);
    } else {
        m_uEffectId = Tavik_PFX_Entity_Effect::Create(position, direction, m_uEffectHash, nullptr, flags);
    }
    // With the default damage of 0 the explosion is only for show, and the radius goes unused.
    if (m_fDamage > 0.0f) {
        KX_Damage_System::CreateExplosion(position, direction, m_fRadius, KX_DamageBlock(0.0f, m_fDamage, 0.0f, 0.0f, 0.0f),
                                          kNoEntity, kNoEntity, static_cast<KX_WEAPON_ID>(0), kNoEntity);
    }
}

// The id is cleared even if the effect has already gone, so a repeated call does nothing.
void KX_Cutscene_Event_Explosion::StopEffect() {
    if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectId)) {
        effect->Stop(false);
    }
    m_uEffectId = 0;
}

void KX_Cutscene_Event_Explosion::UpdateAfterTrigger(Tavik_Cutscene* cutscene) {
    // Timed from this firing: an explosion a loop-back re-armed, or one set off by an animation flag,
    // fires long after its authored time, which would end its effect at once.
    if (m_fEffectDuration != 0.0f && m_uEffectId != 0 && cutscene != nullptr &&
        cutscene->GetCurrentTime() > m_fTriggerTime + m_fEffectDuration) {
        StopEffect();
    }
    Tavik_Cutscene_Event::UpdateAfterTrigger(cutscene);
}

// An effect with a duration of 0 is not stopped by any update, so this is where the event lets go
// of it.
void KX_Cutscene_Event_Explosion::Finish() { StopEffect(); }

// ---- Wave NPC firing ------------------------------------------------------------------------------------

void KX_Cutscene_Event_WaveNPCFiringState::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // Only a wave NPC takes the command: any other target is left alone.
    if (m_pxTargetActor == nullptr || m_pxTargetActor->GetKind() != KX_ServerCutscene_Actor_WaveNPC::kKind) {
        return;
    }
    auto* const npc = static_cast<KX_ServerCutscene_Actor_WaveNPC*>(m_pxTargetActor);
    // The four types come down to two calls: 1003 and 1004 pass true and false to EnableFiring,
    // 1005 and 1006 do the same with ShootToMiss.
    switch (m_iType) {
        case kTypeEnableFiring: npc->EnableFiring(true); break;
        case kTypeDisableFiring: npc->EnableFiring(false); break;
        case kTypeShootToMiss: npc->ShootToMiss(true); break;
        case kTypeShootToHit: npc->ShootToMiss(false); break;
        default: break;
    }
}

// ---- Simple vehicles ------------------------------------------------------------------------------------

void KX_Cutscene_Event_SimpleVehicle_AnimationChange::Trigger(Tavik_Cutscene* cutscene) {
    // The plain animation change first: the same event also drives a skinned actor or a camera.
    Tavik_Cutscene_Event_AnimationChange::Trigger(cutscene);
    // The kind test guards the cast below, and an index of -1 names no animation to hand to the
    // vehicle.
    if (m_pxTargetActor == nullptr || m_pxTargetActor->GetKind() != KX_ServerCutscene_Actor_SimpleVehicle::kKind ||
        m_iAnimationIndex == -1) {
        return;
    }
    const auto* const vehicle = static_cast<const KX_ServerCutscene_Actor_SimpleVehicle*>(m_pxTargetActor);
    // Both branches strip the top two bits from the mode they pass on, and the first strips bit 0
    // as well: 0x40000005 would go on as 4 from the first and as 5 from the second.
    if ((m_uAnimationMode & kModeToPosition) != 0) {
        vehicle->PlayAnimationToPos(m_iAnimationIndex, m_fTriggerTime, m_fStartPosition, m_fEndPosition,
                                    static_cast<int32_t>(m_uAnimationMode & 0x3FFFFFFEu), m_fTweenTime);
    } else {
        vehicle->ChangeAnimation(m_iAnimationIndex, m_fTriggerTime, static_cast<int32_t>(m_uAnimationMode & 0x3FFFFFFFu),
                                 m_fTweenTime);
    }
}

uint32_t KX_Cutscene_Event_SimpleVehicle_AnimationChange::GetChunkSize() const {
    // The 4 is the leading version word that SaveToChunk puts before the base record; the two must
    // change together.
    return 4 + Tavik_Cutscene_Event_AnimationChange::GetChunkSize();
}

void KX_Cutscene_Event_SimpleVehicle_AnimationChange::SaveToChunk(char*& cursor) const {
    // The word has to come first because LoadFromChunk takes it off before the base reads; in the
    // other order the base would read its fields four bytes out of place.
    Tavik_Cutscene_ChunkStrings::SaveU32(cursor, 0);
    Tavik_Cutscene_Event_AnimationChange::SaveToChunk(cursor);
}

bool KX_Cutscene_Event_SimpleVehicle_AnimationChange::LoadFromChunk(const Tavik_Chunk_Header& header,
                                                                    Tavik_Chunk_Stream& stream) {
    // Any version word is accepted: every version has the same layout.
    uint32_t version = 0;
    // The order of the operands is the order of reading, and a failed version read keeps the base
    // from starting on the stream.
    return ReadLeadingVersion(stream, version) && Tavik_Cutscene_Event_AnimationChange::LoadFromChunk(header, stream);
}

bool KX_Cutscene_Event_SimpleVehicle_AnimationChange::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return stream.WriteU32(0) && Tavik_Cutscene_Event_AnimationChange::WriteToChunkStream(stream);
}

void KX_Cutscene_Event_SimpleVehicleRoute_Wait::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // The route stands until its vehicle is told to go on.
    if (cutscene != nullptr && cutscene->GetCutsceneType() == KX_ServerCutscene_SimpleVehicleRoute::kCutsceneType) {
        // The type test makes this cast valid; in any other cutscene the event does no more than
        // its base trigger.
        static_cast<KX_ServerCutscene_SimpleVehicleRoute*>(cutscene)->SetHeld(true);
    }
}

bool KX_Cutscene_Event_SimpleVehicleRoute_Wait::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    // The base reads its record before the flag is added, so nothing it loads can take the flag
    // away again.
    if (!Tavik_Cutscene_Event::LoadFromChunk(header, stream)) {
        return false;
    }
    // A route is never held by a scene that catches up.
    m_uEventFlags |= kFlagNotDuringCatchUp;
    return true;
}

void KX_Cutscene_Event_SimpleVehicle_SoundChange::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // Only a vehicle route owns the looping sound of its vehicle.
    if (cutscene != nullptr && cutscene->GetCutsceneType() == KX_ServerCutscene_SimpleVehicleRoute::kCutsceneType &&
        m_pxTargetActor != nullptr && m_pxTargetActor->GetKind() == KX_ServerCutscene_Actor_SimpleVehicle::kKind) {
        // Both the scene and the target must match: a simple vehicle in another type of cutscene
        // keeps the sound it has.
        static_cast<KX_ServerCutscene_Actor_SimpleVehicle*>(m_pxTargetActor)->SetEngineSound(m_uLoopingSoundId);
    }
}

// The 8 is two words of four bytes, the version ahead of the common record and the sound id behind
// it.
uint32_t KX_Cutscene_Event_SimpleVehicle_SoundChange::GetChunkSize() const { return 8 + Tavik_Cutscene_Event::GetChunkSize(); }

void KX_Cutscene_Event_SimpleVehicle_SoundChange::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_ChunkStrings::SaveU32(cursor, 0);
    Tavik_Cutscene_Event::SaveToChunk(cursor);
    Tavik_Cutscene_ChunkStrings::SaveU32(cursor, m_uLoopingSoundId);
}

// A record with a version other than 0 still loads, but leaves m_uLoopingSoundId as it was, which
// is 0 on a new event.
bool KX_Cutscene_Event_SimpleVehicle_SoundChange::LoadFromChunk(const Tavik_Chunk_Header& header,
                                                                Tavik_Chunk_Stream& stream) {
    uint32_t version = 0;
    if (!ReadLeadingVersion(stream, version) || !Tavik_Cutscene_Event::LoadFromChunk(header, stream)) {
        return false;
    }
    // Only the first layout carries the sound.
    return version != 0 || Tavik_ReadChunkU32(stream, m_uLoopingSoundId, Tavik_Cutscene_ChunkStrings::kBounds);
}

bool KX_Cutscene_Event_SimpleVehicle_SoundChange::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // The version written must stay 0 while the sound id follows the record, since the reader
    // takes the id for that version alone. The chain stops at the first write that fails.
    return stream.WriteU32(0) && Tavik_Cutscene_Event::WriteToChunkStream(stream) && stream.WriteU32(m_uLoopingSoundId);
}
