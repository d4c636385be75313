/*
 * Gives a boat wreck its own slow fall and throws two pieces off its hull. The constructor
 * switches the body's normal gravity off, and Update puts a small share of it back by hand while
 * damping the sideways drift. CreateGibs depends on the client half of the wreck, whose posed
 * model tells where the pieces start.
 */
#include "game/vehicles/KX_ServerEntity_PatrolBoatWreck.h"

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"

// The entity and physical object bases are virtual, so this most derived class has to initialise
// them itself. The zero skin and shape are placeholders until SetModel sets the real ones.
KX_ServerEntity_PatrolBoatWreck::KX_ServerEntity_PatrolBoatWreck(uint32_t owner, uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_VehicleWreck(0, 0, kBox, owner, kClassification, guid) {
    SetModel(kSkin, kStandardRestAnim, kShape, kStandardRestAnim);
    // It sinks only as fast as its own update lets it.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
    }
}

KX_ServerEntity_PatrolBoatWreck::~KX_ServerEntity_PatrolBoatWreck() = default;

void KX_ServerEntity_PatrolBoatWreck::Update() {
    if (m_pxDynamicObject != nullptr) {
        Tavik_Vector_3 impulse = m_pxDynamicObject->GetLinImpulse();
        // Positive y is down. The step is scaled by the time slice, unlike the drift below, which
        // loses a tenth per update whatever its length: 100 becomes 90, then 81.
        impulse.y += kGravityShare * Tavik_Dynamics_System::s_fGravity * Tavik_Timers::GetGameTimeSlice();
        impulse.x *= kDriftKept;
        impulse.z *= kDriftKept;
        SetLinImpulse(impulse);
    }
    KX_ServerEntity_VehicleWreck::Update();
}

void KX_ServerEntity_PatrolBoatWreck::CreateGibs() {
    // Has to come before PoseClientModel, which looks the client half up by GUID and gives null
    // without it.
    MakeClientUpdateMessage();
    Tavik_Vector_3 modelPosition;
    Tavik_Matrix_3x3 modelOrientation;
    const Tavik_Animation* const model = PoseClientModel(modelPosition, modelOrientation);
    if (model == nullptr) {
        return;
    }
    const Tavik_Matrix_3x3 orientation = GetOrientation();
    struct Piece {
        uint16_t type;
        uint32_t marker;
        Tavik_Vector_3 axis;
    };
    const Piece pieces[] = {
        {kFirstPieceType, kFirstPieceMarker, -orientation.GetColumn(0)},
        {kSecondPieceType, kSecondPieceMarker, orientation.GetColumn(2)},
    };
    for (const Piece& piece : pieces) {
        const Tavik_Vector_3 start = PieceStart(*model, piece.marker, modelPosition, modelOrientation);
        // Upwards (y points down) by as much as the axis reaches sideways: 45 degrees for an upright
        // wreck. The direction is not normalised, so such a piece leaves 1.41 times faster.
        const float across = std::sqrt(piece.axis.x * piece.axis.x + piece.axis.z * piece.axis.z);
        const Tavik_Vector_3 direction(piece.axis.x, -across, piece.axis.z);
        // A random draw of 0.5 gives 2 + 9 = 11, which the unnormalised direction turns into about
        // 15.6 for an upright wreck.
        const float speed = kPieceMinimumSpeed + kPieceSpeedRange * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
        CreateAndLaunch(piece.type, start, direction * speed, GetFirerGuid(), true, Tavik_Vector_3());
    }
}
