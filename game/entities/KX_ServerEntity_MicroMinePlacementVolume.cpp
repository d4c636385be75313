#include "game/entities/KX_ServerEntity_MicroMinePlacementVolume.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<KX_ServerEntity_MicroMinePlacementVolume> KX_ServerEntity_MicroMinePlacementVolume::s_xList(16);

KX_ServerEntity_MicroMinePlacementVolume::KX_ServerEntity_MicroMinePlacementVolume(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_UsableStaticObject(guid) {
    m_usClassification = kClassification;
    // A place on the ground, not a thing: nothing collides with it.
    SetNoCollisionsFlag(true);
    SetToggle(true);
    s_xList.AddToList(this);
}

KX_ServerEntity_MicroMinePlacementVolume::~KX_ServerEntity_MicroMinePlacementVolume() { s_xList.Remove(this); }

KX_ServerEntity_MicroMinePlacementVolume* KX_ServerEntity_MicroMinePlacementVolume::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_MicroMinePlacementVolume* const volume =
        new (std::nothrow) KX_ServerEntity_MicroMinePlacementVolume(guid);
    if (volume == nullptr) {
        data.SetError();
        return nullptr;
    }
    if (!volume->InitialiseFromChunkBuffer(data)) {
        delete volume;
        return nullptr;
    }
    // The record's flags replace the constructed ones. A volume is a one-way switch whatever they say
    // (or a use would fire its set every time and never count as on), and a place players walk onto to
    // lay their mines, so nothing collides with it.
    volume->SetToggle(true);
    volume->SetNoCollisionsFlag(true);
    return volume;
}

bool KX_ServerEntity_MicroMinePlacementVolume::CanUse(uint32_t userGuid) const {
    return KX_ServerEntity_UsableStaticObject::CanUse(userGuid) && !IsOn();
}

uint32_t KX_ServerEntity_MicroMinePlacementVolume::Use(uint32_t userGuid) {
    return KX_ServerEntity_UsableStaticObject::Use(userGuid);
}
