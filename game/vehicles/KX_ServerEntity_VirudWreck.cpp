/*
 * Builds the falling dropship wreck and throws off its two loose pieces. The constructor sets the
 * model, box and owner; CreateGibs, run at launch, poses the client model and launches one
 * projectile from each marker.
 */
#include "game/vehicles/KX_ServerEntity_VirudWreck.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Random.h"

KX_ServerEntity_VirudWreck::KX_ServerEntity_VirudWreck(uint32_t owner, uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_VehicleWreck(0, 0, kBox, owner, kClassification, guid) {
    // The base constructor takes no animation words, so it gets zero hashes and the whole model is
    // set here.
    SetModel(kSkin, kAnimation, kShape, kSecondAnimationWord);
}

KX_ServerEntity_VirudWreck::~KX_ServerEntity_VirudWreck() = default;

void KX_ServerEntity_VirudWreck::CreateGibs() {
    MakeClientUpdateMessage();
    Tavik_Vector_3 modelPosition;
    Tavik_Matrix_3x3 modelOrientation;
    const Tavik_Animation* const model = PoseClientModel(modelPosition, modelOrientation);
    if (model == nullptr) {
        return;
    }
    // The throw directions come from the server wreck's axes, the start points from the posed
    // client model.
    const Tavik_Matrix_3x3 orientation = GetOrientation();
    struct Piece {
        uint16_t type;
        uint32_t marker;
        Tavik_Vector_3 direction;
    };
    // The nose leaves out of the left side (the side axis negated), the tail forwards.
    const Piece pieces[] = {
        {kNoseType, kNoseMarker, -orientation.GetColumn(0)},
        {kTailType, kTailMarker, orientation.GetColumn(2)},
    };
    for (const Piece& piece : pieces) {
        const Tavik_Vector_3 start = PieceStart(*model, piece.marker, modelPosition, modelOrientation);
        // Each piece draws its own speed: a draw of 0.5 gives 2 + 18 * 0.5 = 11.
        const float speed = kPieceMinimumSpeed + kPieceSpeedRange * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
        CreateAndLaunch(piece.type, start, piece.direction * speed, GetFirerGuid(), true, Tavik_Vector_3());
    }
}
