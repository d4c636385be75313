#include "game/machines/KX_ClientEntity_GunEmplacement.h"

#include "engine/net/Tavik_Message.h"

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

KX_ClientEntity_GunEmplacement::KX_ClientEntity_GunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_TakeFocusObject(message, kClassification) {}

KX_ClientEntity_GunEmplacement::KX_ClientEntity_GunEmplacement(const Tavik_Message& message, uint16_t classification)
    : KX_ClientEntity_TakeFocusObject(message, classification) {}

bool KX_ClientEntity_GunEmplacement::IsGunEmplacementClass(uint16_t classification) {
    switch (classification) {
        case kClassFlakCannon:
        case kClassHeavyMachineGun:
        case kClassTrainMachineGun:
        case kClassVirudSideGun:
        case kClassZovadaz:
        case kClassHellCannon:
            return true;
        default:
            return false;
    }
}

KX_ClientEntity_GunEmplacement* KX_ClientEntity_GunEmplacement::FindEntity(uint32_t guid) {
    // Every gun is a usable static object; its classification tells it from the pickups and volumes.
    KX_ClientEntity_UsableStaticObject* const object = KX_ClientEntity_UsableStaticObject::s_xList.FindObject(guid);
    if (object == nullptr || !IsGunEmplacementClass(object->GetClassification())) {
        return nullptr;
    }
    return static_cast<KX_ClientEntity_GunEmplacement*>(object);
}

float KX_ClientEntity_GunEmplacement::GetMinYaw() const { return -kPi; }
float KX_ClientEntity_GunEmplacement::GetMaxYaw() const { return kPi; }
float KX_ClientEntity_GunEmplacement::GetMinElevation() const { return -0.5f * kPi; }
float KX_ClientEntity_GunEmplacement::GetMaxElevation() const { return 0.5f * kPi; }
