/*
 * Loads a volume trigger's mask, watched entity, volumes and flags from the level record and turns
 * occupancy into trigger and untrigger answers. Parsing, edge detection and the point test are the
 * server half's static helpers, which work on the members held here. Occupancy itself comes from
 * the virtual IsVolumeOccupied, so a subclass changes the test without touching the edges.
 */
#include "engine/entities/Tavik_ClientEntity_AdvancedVolumeTrigger.h"

#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ClientEntity_AdvancedVolumeTrigger::Tavik_ClientEntity_AdvancedVolumeTrigger(uint32_t guid,
                                                                                   Tavik_Chunk_Stream& data)
    : Tavik_ClientEntity_Trigger(guid, data) {
    // On either early return the members keep their header defaults: a count of 0 and a null
    // array, which the destructor can delete.
    if (data.IsInError()) {
        return;
    }
    // The layouts before version 2 are read as the server half reads them, so that an old record
    // gives both halves the same single box rather than giving the client a box misread as a count.
    Tavik_ServerEntity_AdvancedVolumeTrigger::VolumePart part;
    if (!Tavik_ServerEntity_AdvancedVolumeTrigger::ReadVolumePart(data, part)) {
        return;
    }
    m_uObjectMask = part.m_uObjectMask;
    m_uWatchedEntity = part.m_uWatchedEntity;
    m_iVolumeCount = part.m_iVolumeCount;
    // This object owns the array from here on and frees it in its destructor.
    m_pxVolumes = part.m_pxVolumes;
    m_uFlags = part.m_uFlags;
    // Records up to version 3 never invert, whatever their flags word holds; from version 4 the
    // stored bit counts.
    if (part.m_uVersion <= 3) {
        m_uFlags &= ~kFlagInverted;
    }
}

Tavik_ClientEntity_AdvancedVolumeTrigger::~Tavik_ClientEntity_AdvancedVolumeTrigger() { delete[] m_pxVolumes; }

void Tavik_ClientEntity_AdvancedVolumeTrigger::OnUnTrigger() {
    Tavik_ClientEntity_Trigger::OnUnTrigger();
    // The hook runs before the flag is cleared, so OnDeactivation still sees an active trigger.
    if ((m_uFlags & kFlagDeactivateAfterUnTrigger) != 0 && IsActive()) {
        OnDeactivation();
        SetActiveFlag(false);
    }
}

bool Tavik_ClientEntity_AdvancedVolumeTrigger::IsTriggered() {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::TakeOccupancyEdge(m_uFlags, true, [this] { return IsVolumeOccupied(); });
}

bool Tavik_ClientEntity_AdvancedVolumeTrigger::IsUnTriggered() {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::TakeOccupancyEdge(m_uFlags, false, [this] { return IsVolumeOccupied(); });
}

bool Tavik_ClientEntity_AdvancedVolumeTrigger::Contains(const Tavik_Vector_3& point) const {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::AnyVolumeContains(m_pxVolumes, m_iVolumeCount, point);
}

bool Tavik_ClientEntity_AdvancedVolumeTrigger::IsVolumeOccupied() { return false; }
