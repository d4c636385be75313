#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"

#include <new>

#include "engine/entity/Tavik_Entity.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

int32_t KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_eStoredHealthSource{};
KX_ServerEntity_Cutscene_Actor_SimpleVehicle* KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis = nullptr;

KX_ServerEntity_Cutscene_Actor_SimpleVehicle::KX_ServerEntity_Cutscene_Actor_SimpleVehicle(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    s_pxThis = this;
}

KX_ServerEntity_Cutscene_Actor_SimpleVehicle::~KX_ServerEntity_Cutscene_Actor_SimpleVehicle() {
    if (s_pxThis == this) {
        s_pxThis = nullptr;
    }
}

KX_ServerEntity_Cutscene_Actor_SimpleVehicle* KX_ServerEntity_Cutscene_Actor_SimpleVehicle::LoadFromChunkBuffer(
    Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const pxVehicle =
        new (std::nothrow) KX_ServerEntity_Cutscene_Actor_SimpleVehicle(Tavik_Entity::kGuidNone);
    if (pxVehicle != nullptr && !pxVehicle->m_xCreationData.Keep(xData)) {
        // Made without the record's GUID, the engine cannot find it to refuse it: refused here.
        xData.SetError();
        delete pxVehicle;
        return nullptr;
    }
    return pxVehicle;
}
