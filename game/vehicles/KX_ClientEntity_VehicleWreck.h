// The burning wreck of a vehicle, thrown as a projectile, client half; also the base of the Virud
// wrecks. Every client wreck takes classification 0x804A, whatever its server half's.
// Not built yet: a shell that keeps its trail settings and the data of the message it is made from,
// and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"

struct Tavik_Message;

class KX_ClientEntity_VehicleWreck : public KX_ClientEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x804A;
    static constexpr uint16_t kMessageProjectileUpdate = 0x8048;

    // The trail template (0 for no trail) and the marker it leaves from (0 for the wreck's origin).
    KX_ClientEntity_VehicleWreck(const Tavik_Message& message, uint32_t trailTemplateHash, uint32_t trailMarkerHash);
    // Made from a projectile update; any other message makes nothing. Null also when memory runs out.
    static KX_ClientEntity_VehicleWreck* Create(uint32_t trailTemplateHash, uint32_t trailMarkerHash,
                                                const Tavik_Message* message);

    uint32_t GetTrailTemplateHash() const { return m_uTrailTemplateHash; }
    uint32_t GetTrailMarkerHash() const { return m_uTrailMarkerHash; }

private:
    uint32_t m_uTrailTemplateHash;
    uint32_t m_uTrailMarkerHash;
};
