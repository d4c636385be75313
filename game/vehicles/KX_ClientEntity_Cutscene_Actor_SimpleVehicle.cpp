#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Cutscene_Actor_SimpleVehicle* KX_ClientEntity_Cutscene_Actor_SimpleVehicle::s_pxThis = nullptr;

KX_ClientEntity_Cutscene_Actor_SimpleVehicle::KX_ClientEntity_Cutscene_Actor_SimpleVehicle(
    const Tavik_Message& message) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
    m_xCreationData.Keep(&message);
    s_pxThis = this;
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
