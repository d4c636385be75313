/*
 * Runs one wave NPC as a server cutscene actor and ties it to the fighting entity it creates.
 * CreateEntity keeps that entity in m_pxWaveEntity, and the death, wave, animation and firing
 * methods consult the pointer, so without an entity they answer dead or inactive, or do nothing.
 * The tie is cut through NotifyActorDestroyed, called from the destructor, Finish and
 * ReleaseEntity, the last of which NotifyDestruction also uses. Saving and loading run the base
 * class's part first and then the header's Fields with a writing or reading archive, so one field
 * list sets the layout both ways.
 */
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"

#include <numbers>

#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FlatImageCursor.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_FieldCursor.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

// Kind 9 lies inside the table, so GetDefaultHealth(9) gives its entry of 0, while kind 10 fails
// the range check and gives the fallback of 40.
const float KX_ServerCutscene_Actor_WaveNPC::s_fWaveNPCDefaultHealth[kKindCount] = {40.0f, 40.0f,  40.0f,  40.0f, 200.0f,
                                                                                     40.0f, 100.0f, 150.0f, 40.0f, 0.0f};

float KX_ServerCutscene_Actor_WaveNPC::GetDefaultHealth(uint32_t kind) {
    // A kind number from the file indexes the table only when the table has it.
    return kind < kKindCount ? s_fWaveNPCDefaultHealth[kind] : kFallbackHealth;
}

KX_ServerCutscene_Actor_WaveNPC::KX_ServerCutscene_Actor_WaveNPC(Tavik_Cutscene* cutscene)
    : KX_ServerCutscene_Actor_NPC(cutscene), m_xTurnSmoother(5.0f, std::numbers::pi_v<float>) {
    m_iKind = kKind;
}

KX_ServerCutscene_Actor_WaveNPC::~KX_ServerCutscene_Actor_WaveNPC() {
    // An actor deleted without an earlier Finish or ReleaseEntity still has its entity here and
    // must break the link. After either of those the pointer is null and no notice goes out.
    if (m_pxWaveEntity != nullptr) {
        m_pxWaveEntity->NotifyActorDestroyed(this);
    }
}

Tavik_ServerEntity_ServerCutsceneActorHierarchy* KX_ServerCutscene_Actor_WaveNPC::CreateEntity() {
    // The typed pointer is stored as well as returned, because the other methods reach the NPC
    // through it. Only the animation mode bits within kModeBits are passed on.
    m_pxWaveEntity = KX_ServerEntity_WaveNPC::Create(m_uNPCKind, this, m_iSkinIndex, m_iAnimationIndex,
                                                     m_uAnimationMode & kModeBits, m_fAnimationStart, m_uTwinGuid);
    if (m_pxWaveEntity != nullptr) {
        // Current and maximum health take the same value, so the NPC starts at full health.
        // m_fHealth begins as 40 and is replaced when a record is loaded.
        m_pxWaveEntity->SetHealth(m_fHealth);
        m_pxWaveEntity->SetMaxHealth(m_fHealth);
    }
    // A kind without an entity stands for no NPC at all: the engine makes no plain one in its place.
    return m_pxWaveEntity;
}

void KX_ServerCutscene_Actor_WaveNPC::Finish() {
    // The entity is destroyed with the scene's end; it must not call back into this actor as it goes.
    if (m_pxWaveEntity != nullptr) {
        m_pxWaveEntity->NotifyActorDestroyed(this);
    }
    KX_ServerCutscene_Actor_NPC::Finish();
    // Cleared only after the base class has finished, so the pointer is still set while that runs.
    // From here on IsDead answers true and the destructor has nobody to notify.
    m_pxWaveEntity = nullptr;
}

void KX_ServerCutscene_Actor_WaveNPC::ReleaseEntity() {
    // Both let go of each other: an entity that outlives the actor must not call back into it.
    if (KX_ServerEntity_WaveNPC* const entity = m_pxWaveEntity) {
        // The member is cleared before the call, so if the entity reports back through
        // NotifyDestruction or ReleaseEntity meanwhile, it no longer matches and is not notified a
        // second time.
        m_pxWaveEntity = nullptr;
        entity->NotifyActorDestroyed(this);
    }
    KX_ServerCutscene_Actor_NPC::ReleaseEntity();
}

void KX_ServerCutscene_Actor_WaveNPC::NotifyDestruction(const Tavik_Entity_Server* entity) {
    // The null test matters: for an actor without an entity, a null argument would otherwise
    // compare equal to m_pxWaveEntity and never reach the base class.
    if (entity != nullptr && entity == m_pxWaveEntity) {
        ReleaseEntity();
        return;
    }
    KX_ServerCutscene_Actor_NPC::NotifyDestruction(entity);
}

void KX_ServerCutscene_Actor_WaveNPC::PreDestructionCleanup() {
    KX_ServerCutscene_Actor_NPC::PreDestructionCleanup();
    // One index serves both of the cutscene's name tables, so the two entries are emptied
    // together. Setting it to -1 afterwards keeps a repeated cleanup from emptying them again.
    if (m_iDeathAnimation != -1 && m_pxCutscene != nullptr) {
        m_pxCutscene->m_xAnimationNames.EmptyEntry(m_iDeathAnimation);
        m_pxCutscene->m_xAnimationFileNames.EmptyEntry(m_iDeathAnimation);
    }
    m_iDeathAnimation = -1;
    for (uint16_t& block : m_ausMessageBlocks) {
        // Each deleted block is marked kNoBlock at once, so a second cleanup cannot delete the
        // same block twice.
        if (block != kNoBlock) {
            Tavik_StaticMessage_System::s_xHandler.DeleteMessageBlock(block);
            block = static_cast<uint16_t>(kNoBlock);
        }
    }
}

// A missing entity counts as dead, which also keeps Update from moving an actor whose entity was
// never made or has been released.
bool KX_ServerCutscene_Actor_WaveNPC::IsDead() const { return m_pxWaveEntity == nullptr || m_pxWaveEntity->IsDead(); }

bool KX_ServerCutscene_Actor_WaveNPC::IsActiveInWave() const {
    // The mask is 0x98, and a single matching bit is enough to exclude the NPC: flags 0x4010 leave
    // 0x10 and answer false, while 0x5000 leaves 0 and goes on to ask the entity.
    if (m_pxWaveEntity == nullptr || (m_uWaveFlags & FLAG_NOT_IN_WAVE_MASK) != 0) {
        return false;
    }
    return m_pxWaveEntity->IsDamageable();
}

void KX_ServerCutscene_Actor_WaveNPC::Update(float step) {
    // A dead NPC stays where it fell, and a carried one goes where its carrier takes it.
    if (!IsDead() && !IsAttached()) {
        KX_ServerCutscene_Actor_NPC::Update(step);
    }
    // Stands outside the movement test, so dead and carried NPCs are removed too. Reaching the
    // last point's time exactly already counts: with a last point at 12.0, time 11.9 returns and
    // 12.0 goes on.
    if ((m_uWaveFlags & FLAG_DESTROY_AT_TRACK_END) == 0 || m_pxWaveEntity == nullptr || m_pxCutscene == nullptr ||
        m_pxCutscene->GetCurrentTime() < GetLastPointTime()) {
        return;
    }
    // Asked again every update until the entity has gone (it releases the actor as it goes); never sent to
    // an entity the actor no longer has.
    if (Tavik_Message* const destroy = Tavik_Network::CreateMessage(Tavik_Entity::kMessageDestroy, 0, 0, nullptr)) {
        destroy->m_uDestination = m_pxWaveEntity->GetGuid();
        destroy->m_uSource = kNoGuid;
        Tavik_Network::Send(destroy, true, true);
    }
}

void KX_ServerCutscene_Actor_WaveNPC::UpdateOrientation() {
    // Copied before the base class overwrites m_xOrientation, since smoothing needs both the old
    // orientation and the new one. The target below is a copy as well, because m_xOrientation is
    // also where the smoothed result goes.
    const Tavik_Matrix_3x3 previous = m_xOrientation;
    KX_ServerCutscene_Actor_NPC::UpdateOrientation();
    if ((m_uWaveFlags & FLAG_SMOOTH_TURNING) != 0) {
        const Tavik_Matrix_3x3 target = m_xOrientation;
        m_xTurnSmoother.TurnTowardsOrientation(m_xOrientation, previous, target);
    }
}

// The shared gate for all three animation overrides: a request is dropped, not queued, when there
// is no entity or the entity declines the change.
bool KX_ServerCutscene_Actor_WaveNPC::AcceptsAnimationChange() const {
    return m_pxWaveEntity != nullptr && m_pxWaveEntity->ShouldAnimChange();
}

void KX_ServerCutscene_Actor_WaveNPC::ChangeAnimation(int32_t index, float time, int32_t mode, float tween) {
    if (AcceptsAnimationChange()) {
        KX_ServerCutscene_Actor_NPC::ChangeAnimation(index, time, mode, tween);
    }
}

void KX_ServerCutscene_Actor_WaveNPC::ChangeAnimation(uint32_t nameHash, float time, int32_t mode, float tween) {
    if (AcceptsAnimationChange()) {
        KX_ServerCutscene_Actor_NPC::ChangeAnimation(nameHash, time, mode, tween);
    }
}

void KX_ServerCutscene_Actor_WaveNPC::PlayAnimationToPos(int32_t index, float time, float from, float to, int32_t mode,
                                                         float tween) {
    if (AcceptsAnimationChange()) {
        KX_ServerCutscene_Actor_NPC::PlayAnimationToPos(index, time, from, to, mode, tween);
    }
}

void KX_ServerCutscene_Actor_WaveNPC::EnableFiring(bool enable) {
    if (m_pxWaveEntity != nullptr) {
        m_pxWaveEntity->EnableFiring(enable);
    }
}

void KX_ServerCutscene_Actor_WaveNPC::ShootToMiss(bool miss) {
    if (m_pxWaveEntity != nullptr) {
        m_pxWaveEntity->ShootToMiss(miss);
    }
}

// ---- The actor record -----------------------------------------------------------------------------------

uint32_t KX_ServerCutscene_Actor_WaveNPC::GetChunkSize() const {
    return KX_ServerCutscene_Actor_NPC::GetChunkSize() + Tavik_FieldList::GetSize(*this);
}

void KX_ServerCutscene_Actor_WaveNPC::SaveToChunk(char*& cursor) const {
    KX_ServerCutscene_Actor_NPC::SaveToChunk(cursor);
    Tavik_FlatImageCursor image(cursor);
    Tavik_FieldWriter<Tavik_FlatImageCursor> writer(image);
    // Fields is not const because the same template also loads. With a writer its kReading
    // branches are compiled out, so the assignments to members in them do not happen and the cast
    // leaves this actor unchanged.
    const_cast<KX_ServerCutscene_Actor_WaveNPC*>(this)->Fields(writer);
}

bool KX_ServerCutscene_Actor_WaveNPC::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    // The base class's record comes first in the stream, so it has to be read in full before the
    // payload that follows it.
    if (!KX_ServerCutscene_Actor_NPC::LoadFromChunk(header, stream)) {
        return false;
    }
    Tavik_Chunk_FieldCursor cursor(stream, Tavik_Cutscene_ChunkStrings::kBounds);
    Tavik_FieldReader<Tavik_Chunk_FieldCursor> reader(cursor, header.GetVersion());
    // The payload opens with its own version, which decides what follows. Version 1 has no kind,
    // so kind 0 is used, 48 bytes are skipped and two message blocks are read, slot 1 before slot
    // 0. Health is first set from the kind and replaced by a stored value only from version 4 on:
    // a version 3 record of kind 4 gets 200. From version 5 the blocks carry a count, checked
    // against the bytes left, so 6 blocks need 12 bytes; those past the fifth are read and
    // dropped.
    Fields(reader);
    return !cursor.IsInError();
}

bool KX_ServerCutscene_Actor_WaveNPC::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    if (!KX_ServerCutscene_Actor_NPC::WriteToChunkStream(stream)) {
        return false;
    }
    Tavik_FieldWriter<Tavik_Chunk_Stream> writer(stream);
    // Writes version 6, with six message blocks of which the last is kNoBlock. A new field needs a
    // higher version and a matching test in Fields, or older records would be read out of step.
    const_cast<KX_ServerCutscene_Actor_WaveNPC*>(this)->Fields(writer);
    return !stream.IsInError();
}
