/*
 * Keeps a falling wreck's model and its particle trail at the place the projectile base has moved
 * it to. Each Update runs the base first, then poses the model, then asks the posed model for the
 * marker the trail leaves from. The trail is held by id, not by pointer, and looked up at each
 * use, since the effect can end before the wreck does.
 */
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"

Tavik_Hashed_List<KX_ClientEntity_VehicleWreck> KX_ClientEntity_VehicleWreck::s_xList(2);

KX_ClientEntity_VehicleWreck::KX_ClientEntity_VehicleWreck(const Tavik_Message& message, uint32_t trailTemplateHash,
                                                           uint32_t trailMarkerHash)
    : KX_ClientEntity_Projectile(message, kClassification),
      m_uTrailTemplateHash(trailTemplateHash),
      m_uTrailMarkerHash(trailMarkerHash) {
    // Written after the base constructor has run, so this class's value stands; a subclass
    // replaces it the same way in its own constructor body.
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

KX_ClientEntity_VehicleWreck::~KX_ClientEntity_VehicleWreck() {
    if (m_uTrailEffect != 0) {
        if (Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect)) {
            trail->Stop(false);
        }
    }
    s_xList.Remove(this);
}

KX_ClientEntity_VehicleWreck* KX_ClientEntity_VehicleWreck::Create(uint32_t trailTemplateHash, uint32_t trailMarkerHash,
                                                                   const Tavik_Message* message) {
    return MakeFromUpdate<KX_ClientEntity_VehicleWreck>(message, trailTemplateHash, trailMarkerHash);
}

bool KX_ClientEntity_VehicleWreck::PoseModel() {
    Tavik_Animation* const model = GetAnimation();
    if (model == nullptr) {
        return false;
    }
    model->Update(GetCurrentPosition(), GetCurrentOrientation(), -1.0f, kPoseFlags);
    return true;
}

void KX_ClientEntity_VehicleWreck::GetMarkerPlace(uint32_t markerHash, Tavik_Vector_3& position,
                                                  Tavik_Matrix_3x3& orientation) const {
    // Hash 0 skips the lookup. When the marker is not found, both outputs are overwritten below,
    // so the caller gets a full place either way.
    if (markerHash != 0 && GetShapeInstance().GetMarkerLocationFromHash(markerHash, &position, &orientation)) {
        return;
    }
    position = GetCurrentPosition();
    orientation = GetCurrentOrientation();
}

void KX_ClientEntity_VehicleWreck::Update() {
    KX_ClientEntity_Projectile::Update();
    PoseModel();
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    GetMarkerPlace(m_uTrailMarkerHash, position, orientation);
    // An id of 0 also covers a Create that returned 0: the next Update then tries again, while a
    // wreck without a template stops here each time.
    if (m_uTrailEffect == 0) {
        if (m_uTrailTemplateHash != 0) {
            m_uTrailEffect = Tavik_PFX_Entity_Effect::Create(position, Tavik_Matrix_3x3(), m_uTrailTemplateHash,
                                                             nullptr, kTrailEffectFlags);
        }
        return;
    }
    // A trail that has burnt out (or was cut by the budget) is not made again.
    if (Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect)) {
        trail->SetPosition(position, false);
    }
}
