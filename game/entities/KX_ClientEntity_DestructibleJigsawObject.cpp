#include "game/entities/KX_ClientEntity_DestructibleJigsawObject.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_DestructibleJigsawObject::KX_ClientEntity_DestructibleJigsawObject(const Tavik_Message& message) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
    m_xCreationData.Keep(&message);
}

KX_ClientEntity_DestructibleJigsawObject* KX_ClientEntity_DestructibleJigsawObject::CreateFromMsg(
    const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_DestructibleJigsawObject(*message) : nullptr;
}

void KX_ClientEntity_DestructibleJigsawObject::Render() {}
