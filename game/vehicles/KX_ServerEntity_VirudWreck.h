// The falling wreck of a troop dropship (entity type 0x804B): a vehicle wreck with the dropship's own
// model that, the moment it is launched, throws its nose (0x804C) and its tail (0x804D) off from the
// markers of its client model.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/vehicles/KX_ServerEntity_VehicleWreck.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_VirudWreck : public KX_ServerEntity_VehicleWreck {
public:
    static constexpr uint16_t kClassification = 0x804B;
    static constexpr int32_t kBox = 7;
    static constexpr uint32_t kSkin = 0xCB07FF18u;
    static constexpr uint32_t kAnimation = 0x35F68A53u;
    static constexpr uint32_t kShape = 0xABE6EBECu;
    static constexpr uint32_t kSecondAnimationWord = 0xF8E11594u;
    static constexpr uint32_t kNoseMarker = 0x55D9C843u;
    static constexpr uint32_t kTailMarker = 0xBDA7718Cu;
    static constexpr uint16_t kNoseType = 0x804C;
    static constexpr uint16_t kTailType = 0x804D;
    // The pieces leave at 2 units per second and up to 18 more.
    static constexpr float kPieceMinimumSpeed = 2.0f;
    static constexpr float kPieceSpeedRange = 18.0f;

    // The wreck of the owner (999 for none); a GUID of 999 asks for a run-time one.
    KX_ServerEntity_VirudWreck(uint32_t owner, uint32_t guid);
    ~KX_ServerEntity_VirudWreck() override;

    // A wreck of a saved record, owned by nobody. Null, the stream put in error, when the record cannot
    // be read or memory runs out.
    static KX_ServerEntity_VirudWreck* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_VirudWreck(999, guid), data);
    }

    // Announces the wreck (which makes its client half on this machine) and throws the two pieces from
    // that half's model: the nose out of the left side, the tail forwards. Nothing without the client
    // half or its model.
    void CreateGibs();
};

