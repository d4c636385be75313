#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_VehicleWreck::KX_ClientEntity_VehicleWreck(const Tavik_Message& message, uint32_t trailTemplateHash,
                                                           uint32_t trailMarkerHash)
    : KX_ClientEntity_Projectile(message, kClassification),
      m_uTrailTemplateHash(trailTemplateHash),
      m_uTrailMarkerHash(trailMarkerHash) {
    m_usClassification = kClassification;
}

KX_ClientEntity_VehicleWreck* KX_ClientEntity_VehicleWreck::Create(uint32_t trailTemplateHash, uint32_t trailMarkerHash,
                                                                   const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != kMessageProjectileUpdate) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_VehicleWreck(*message, trailTemplateHash, trailMarkerHash);
}
