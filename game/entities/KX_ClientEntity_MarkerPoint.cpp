#include "game/entities/KX_ClientEntity_MarkerPoint.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_MarkerPoint::KX_ClientEntity_MarkerPoint(const Tavik_Message& message) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
    m_xCreationData.Keep(&message);
}

KX_ClientEntity_MarkerPoint* KX_ClientEntity_MarkerPoint::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_MarkerPoint(*message) : nullptr;
}

void KX_ClientEntity_MarkerPoint::Render() {}
