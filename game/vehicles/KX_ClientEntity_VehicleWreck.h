// The falling wreck of a vehicle (or a loose piece of one), client half: a client projectile that poses
// its model where the server's updates put it and can drag a particle trail from its origin or from a
// marker of its model. Every client wreck takes classification 0x804A unless a subclass says otherwise.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

class KX_ClientEntity_VehicleWreck : public KX_ClientEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x804A;
    static constexpr uint16_t kMessageProjectileUpdate = 0x8048;
    static constexpr uint32_t kPoseFlags = 0x03000000u;
    static constexpr uint16_t kTrailEffectFlags = 0x2F;

    // The trail template (0 for no trail) and the marker it leaves from (0 for the wreck's origin).
    KX_ClientEntity_VehicleWreck(const Tavik_Message& message, uint32_t trailTemplateHash, uint32_t trailMarkerHash);
    // Stops a trail that still exists (its particles die out).
    ~KX_ClientEntity_VehicleWreck() override;

    // Made from a projectile update only; a whole one also starts the wreck's motion and is its first
    // update. Null for any other message or when memory runs out.
    static KX_ClientEntity_VehicleWreck* Create(uint32_t trailTemplateHash, uint32_t trailMarkerHash,
                                                const Tavik_Message* message);

    // The projectile's update, the model posed where the wreck is, then the trail.
    void Update() override;

    uint32_t GetTrailTemplateHash() const { return m_uTrailTemplateHash; }
    uint32_t GetTrailMarkerHash() const { return m_uTrailMarkerHash; }
    uint32_t GetTrailEffect() const { return m_uTrailEffect; }

    static Tavik_Hashed_List<KX_ClientEntity_VehicleWreck> s_xList;

protected:
    // Builds the wreck of a subclass from a projectile update: null for another message; a whole one
    // starts the motion. The message is handed to the wreck either way.
    template <class T, class... Args>
    static T* MakeFromUpdate(const Tavik_Message* message, Args... args);

    // Poses the model (if it has one) at the wreck's current place; false without a model.
    bool PoseModel();
    // Where the model's marker is in the world after PoseModel; the wreck's own place without it.
    void GetMarkerPlace(uint32_t markerHash, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;

private:
    uint32_t m_uTrailEffect = 0;
    uint32_t m_uTrailTemplateHash;
    uint32_t m_uTrailMarkerHash;
};

template <class T, class... Args>
T* KX_ClientEntity_VehicleWreck::MakeFromUpdate(const Tavik_Message* message, Args... args) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (message == nullptr || message->m_usID != kMessageProjectileUpdate ||
        !Tavik_MessageData::ReadsWhole<KX_Msg_Projectile_ClientUpdate>(message)) {
        return nullptr;
    }
    T* const wreck = new (std::nothrow) T(*message, args...);
    if (wreck != nullptr) {
        wreck->StartFromMessage(*message);
    }
    return wreck;
}
