#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_FlakCannonEmplacement::KX_ClientEntity_FlakCannonEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {}

KX_ClientEntity_FlakCannonEmplacement* KX_ClientEntity_FlakCannonEmplacement::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_FlakCannonEmplacement(*message) : nullptr;
}

void KX_ClientEntity_FlakCannonEmplacement::RenderLate() {}
