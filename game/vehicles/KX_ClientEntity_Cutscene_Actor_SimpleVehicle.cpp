#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"

#include <new>

#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"

KX_ClientEntity_Cutscene_Actor_SimpleVehicle* KX_ClientEntity_Cutscene_Actor_SimpleVehicle::s_pxThis = nullptr;

namespace {

const KX_ServerCutscene_Actor_SimpleVehicle* FindVehicleActor(uint32_t guid) {
    Tavik_Cutscene_Actor* const actor = Tavik_Cutscene_System::s_xHandler.FindCutsceneActor(guid);
    return actor != nullptr && actor->GetKind() == KX_ServerCutscene_Actor_SimpleVehicle::kKind
               ? static_cast<const KX_ServerCutscene_Actor_SimpleVehicle*>(actor)
               : nullptr;
}

}  // namespace

KX_ClientEntity_Cutscene_Actor_SimpleVehicle::KX_ClientEntity_Cutscene_Actor_SimpleVehicle(
    const Tavik_Message& message) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
    m_xCreationData.Keep(&message);
    // Every pose from the server is shown as it arrives.
    DeleteInterpolator();
    s_pxThis = this;
}

bool KX_ClientEntity_Cutscene_Actor_SimpleVehicle::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_Msg_SimpleVehicle_ClientUpdate::kMessageID: {
            KX_Msg_SimpleVehicle_ClientUpdate update;
            if (message->m_uSize != KX_Msg_SimpleVehicle_ClientUpdate::kDataSize || !Tavik_MessageData::Read(*message, update)) {
                return true;
            }
            float stamp = message->m_fTime;
            if (!m_bSetUp) {
                // The model is read once, from the actor the first update names; that pose is taken at once.
                if (const KX_ServerCutscene_Actor_SimpleVehicle* const actor = FindVehicleActor(update.m_uGuid)) {
                    m_uShapeHash = actor->GetModelHash();
                    m_bSetUp = actor->GetPartCount() > 0;
                }
                stamp = 0.0001f;
            }
            ProcessNewPositionAndOrientationData(update.m_xPosition, update.m_xOrientation, stamp);
            m_fHealth = update.m_fHealth;
            m_fMaxHealth = update.m_fMaxHealth;
            m_fHealthPercent = m_fMaxHealth > 0.0f ? m_fHealth / m_fMaxHealth : 0.0f;
            return true;
        }
        case KX_ServerEntity_Cutscene_Actor_SimpleVehicle::kMessageChangeAnimation:
        case KX_ServerEntity_Cutscene_Actor_SimpleVehicle::kMessagePlayAnimationToPos: return true;
        default: return Tavik_Entity_Renderable::HandleMessage(message);
    }
}

bool KX_ClientEntity_Cutscene_Actor_SimpleVehicle::LOSTest(const Tavik_LOS_InputData* input,
                                                           Tavik_LOS_OutputData* output) {
    // The mesh belongs to the server actor, which may already be gone: it is looked up for every test.
    const KX_ServerCutscene_Actor_SimpleVehicle* const actor = FindVehicleActor(GetGuid());
    const Tavik_CollisionMesh* const mesh = actor != nullptr ? actor->GetCollisionMesh() : nullptr;
    if (mesh == nullptr || input == nullptr || output == nullptr ||
        !mesh->LOSTestPolygons(GetCurrentPosition(), GetCurrentOrientation(), *input, *output)) {
        return false;
    }
    output->m_uEntityGUID = GetGuid();
    output->m_bHitEnvironment = false;
    return true;
}

KX_ClientEntity_Cutscene_Actor_SimpleVehicle::~KX_ClientEntity_Cutscene_Actor_SimpleVehicle() {
    if (s_pxThis == this) {
        s_pxThis = nullptr;
    }
}

KX_ClientEntity_Cutscene_Actor_SimpleVehicle* KX_ClientEntity_Cutscene_Actor_SimpleVehicle::Create(
    const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_Cutscene_Actor_SimpleVehicle(*message) : nullptr;
}

void KX_ClientEntity_Cutscene_Actor_SimpleVehicle::Render() {}

bool KX_ClientEntity_Cutscene_Actor_SimpleVehicle::GetRootBoneLocation(Tavik_Vector_3& /*position*/,
                                                                       Tavik_Matrix_3x3& /*orientation*/) const {
    return false;
}
