// The sinking wreck of a patrol boat (entity type 0x8050): a vehicle wreck that falls at a tenth of
// gravity while its drift dies away, and that blows two pieces (0x8051, 0x8052) off the hull at 45
// degrees upwards the moment it is launched, from the markers of its client model.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ServerEntity_VehicleWreck.h"

class KX_ServerEntity_PatrolBoatWreck : public KX_ServerEntity_VehicleWreck {
public:
    static constexpr uint16_t kClassification = 0x8050;
    static constexpr int32_t kBox = 7;
    static constexpr uint32_t kSkin = 0xC4B2FEE6u;
    static constexpr uint32_t kShape = 0xAB00016Eu;
    static constexpr uint32_t kStandardRestAnim = 0x581FF49Au;  // "standard_rest_anim"
    static constexpr float kGravityShare = 0.1f;
    static constexpr float kDriftKept = 0.9f;  // of the horizontal drift, every update
    static constexpr float kPieceMinimumSpeed = 2.0f;
    static constexpr float kPieceSpeedRange = 18.0f;
    static constexpr uint32_t kFirstPieceMarker = 0x55D9C843u;
    static constexpr uint32_t kSecondPieceMarker = 0x92DA6703u;
    static constexpr uint16_t kFirstPieceType = 0x8051;
    static constexpr uint16_t kSecondPieceType = 0x8052;

    // The wreck of the owner (999 for none); a GUID of 999 asks for a run-time one.
    KX_ServerEntity_PatrolBoatWreck(uint32_t owner, uint32_t guid);
    ~KX_ServerEntity_PatrolBoatWreck() override;

    // The slow sink and the dying drift, then the wreck's update.
    void Update() override;
    // Announces the wreck (which makes its client half on this machine) and throws the two pieces: one
    // out of the left side, one forwards, both rising at 45 degrees. Nothing without the client half or
    // its model.
    void CreateGibs();
};
