#include "game/entities/KX_ClientEntity_DestructibleLight.h"

#include <new>

#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

KX_ClientEntity_DestructibleLight::KX_ClientEntity_DestructibleLight() : KX_ClientEntity_StaticObject(false) {
    // The static object's part is built after the engine light's and would take its classification.
    m_usClassification = kClassification;
}

KX_ClientEntity_DestructibleLight::~KX_ClientEntity_DestructibleLight() = default;

KX_ClientEntity_DestructibleLight* KX_ClientEntity_DestructibleLight::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (message == nullptr || message->m_usID != Tavik_ClientEntity_DestructibleLight::kMessageClientUpdate ||
        !Tavik_MessageData::ReadsWhole<Tavik_Message_DestructibleLight_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_DestructibleLight* const light = new (std::nothrow) KX_ClientEntity_DestructibleLight();
    if (light != nullptr) {
        light->HandleMessage(message);
    }
    return light;
}

bool KX_ClientEntity_DestructibleLight::HandleMessage(const Tavik_Message* message) {
    return Tavik_ClientEntity_DestructibleLight::HandleMessage(message) ||
           KX_ClientEntity_StaticObject::HandleMessage(message);
}

void KX_ClientEntity_DestructibleLight::Update() {
    Tavik_ClientEntity_DestructibleLight::Update();
    Tavik_ClientEntity_PhysicsObject::Update();
    Tavik_Entity::Update();
}
