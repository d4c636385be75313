/*
 * Decides whether a volume is occupied by running the tests selected in the object mask in a fixed
 * order and stopping at the first that succeeds. IsVolumeOccupied hands straight over to
 * IsOccupiedByMask, which takes the volume's shape from the base through Contains. The flags word
 * read by the constructor and written by FillInChunkBuffer can restrict the player, NPC and
 * watched-entity tests to the living. Each trigger draws a slot from a shared counter, which
 * spreads the NPC scans of many triggers over eight frames.
 */
#include "game/entities/KX_ServerEntity_AdvancedVolumeTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/entities/KX_VolumeOccupancy.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"

uint32_t KX_ServerEntity_AdvancedVolumeTrigger::s_uUpdateFrameCounter = 0;

KX_ServerEntity_AdvancedVolumeTrigger::KX_ServerEntity_AdvancedVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_AdvancedVolumeTrigger(guid, data) {
    m_usClassification = kClassification;
    // Slots go round in creation order: counter 7 gives slot 7 and counter 8 gives slot 0 again.
    // The counter's wrap at 2^32 keeps the sequence, since 8 divides it.
    m_uUpdateSlot = s_uUpdateFrameCounter++ % 8;
    uint32_t version = 0;
    if (data.IsInError() || !data.ReadU32(version) || version != kVersion) {
        return;
    }
    uint32_t flags = 0;
    if (data.ReadU32(flags)) {
        m_uGameFlags = flags;
    }
}

KX_ServerEntity_AdvancedVolumeTrigger::~KX_ServerEntity_AdvancedVolumeTrigger() = default;

uint32_t KX_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() {
    // Two 32-bit words, version and flags; this must match what FillInChunkBuffer adds after the
    // base record.
    return Tavik_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + 8;
}

bool KX_ServerEntity_AdvancedVolumeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::FillInChunkBuffer(writer) && writer.WriteU32(kVersion) &&
           writer.WriteU32(m_uGameFlags);
}

bool KX_ServerEntity_AdvancedVolumeTrigger::IsVolumeOccupied() { return IsOccupiedByMask(); }

bool KX_ServerEntity_AdvancedVolumeTrigger::IsOccupiedByMask() {
    const bool livingOnly = (m_uGameFlags & kFlagLivingOnly) != 0;
    auto inside = [this](const Tavik_Vector_3& position) { return Contains(position); };
    if ((m_uObjectMask & kMaskPlayers) != 0 && KX_VolumeOccupancy::CountPlayers(inside, false, livingOnly, true) > 0) {
        return true;
    }
    if ((m_uObjectMask & kMaskNPCs) != 0) {
        // NPCs are many: they are looked at on this trigger's frame only, and the answer holds between.
        if (Tavik_Timers::s_uFrameNumber % 8 == m_uUpdateSlot) {
            // Until the first scan the held answer is false, so an NPC already inside can go
            // unnoticed for up to seven frames. The scan is also passed over when the player test
            // above has already returned.
            m_bNPCResult = KX_VolumeOccupancy::CountNPCs(inside, livingOnly, true) > 0;
        }
        if (m_bNPCResult) {
            return true;
        }
    }
    if ((m_uObjectMask & kMaskAllPlayers) != 0 && KX_VolumeOccupancy::AllPlayersInside(inside, livingOnly)) {
        return true;
    }
    if ((m_uObjectMask & kMaskWatchedEntity) != 0 && m_uWatchedEntity != kGuidNone) {
        // Looked up afresh by GUID on each test, so a watched entity that is no longer in the list
        // just fails the test.
        const Tavik_ServerEntity_PhysicalObject* const watched =
            Tavik_ServerEntity_PhysicalObject::s_xList.FindObject(m_uWatchedEntity);
        if (watched != nullptr && (!livingOnly || watched->GetHealth() > 0.0f) && Contains(watched->GetPosition())) {
            return true;
        }
    }
    if ((m_uObjectMask & kMaskDecoys) != 0 && KX_VolumeOccupancy::CountPlayers(inside, true, livingOnly, true) > 0) {
        return true;
    }
    if ((m_uObjectMask & kMaskMicroMines) != 0) {
        Tavik_Hashed_List_It<KX_ServerEntity_MicroMine> iterator(KX_ServerEntity_MicroMine::s_xList, false);
        for (; !iterator.Done(); iterator.Next(false)) {
            const KX_ServerEntity_MicroMine* const mine = iterator.GetCurrent();
            if (mine != nullptr && !mine->IsDestroyed() && Contains(mine->GetPosition())) {
                return true;
            }
        }
    }
    return false;
}
