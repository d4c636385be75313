#include "game/machines/KX_ClientEntity_Zizadozor.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Zizadozor::KX_ClientEntity_Zizadozor(const Tavik_Message& message) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
    m_xCreationData.Keep(&message);
}

KX_ClientEntity_Zizadozor* KX_ClientEntity_Zizadozor::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_Zizadozor(*message) : nullptr;
}

void KX_ClientEntity_Zizadozor::Render() {}
