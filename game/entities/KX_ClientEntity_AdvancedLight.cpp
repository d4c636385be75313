/*
 * Builds the client's advanced light from its create message and joins the behaviour of its
 * several base classes. Create checks the message, makes the light and passes it the same message;
 * later messages and updates go through the bases in a fixed order.
 */
#include "game/entities/KX_ClientEntity_AdvancedLight.h"

#include <new>

#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

KX_ClientEntity_AdvancedLight::KX_ClientEntity_AdvancedLight() { m_usClassification = kClassification; }

KX_ClientEntity_AdvancedLight::~KX_ClientEntity_AdvancedLight() = default;

KX_ClientEntity_AdvancedLight* KX_ClientEntity_AdvancedLight::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (message == nullptr || message->m_usID != kMessageCreate ||
        !Tavik_MessageData::ReadsWhole<Tavik_Msg_AdvancedLightCreate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_AdvancedLight* const light = new (std::nothrow) KX_ClientEntity_AdvancedLight();
    if (light != nullptr) {
        // The light is returned whatever HandleMessage answers.
        light->HandleMessage(message);
    }
    return light;
}

bool KX_ClientEntity_AdvancedLight::HandleMessage(const Tavik_Message* message) {
    // The first base to answer true ends the chain, so the order decides who gets a message that
    // more than one would accept.
    return Tavik_ClientEntity_AdvancedLight::HandleMessage(message) ||
           Tavik_ClientEntity_DestructibleLight::HandleMessage(message) ||
           KX_ClientEntity_StaticObject::HandleMessage(message);
}

void KX_ClientEntity_AdvancedLight::Update() {
    // Each base's Update is called by its qualified name, so none dispatches back to this
    // override.
    Tavik_ClientEntity_AdvancedLight::Update();
    Tavik_ClientEntity_DestructibleLight::Update();
    Tavik_ClientEntity_PhysicsObject::Update();
    Tavik_Entity::Update();
}
