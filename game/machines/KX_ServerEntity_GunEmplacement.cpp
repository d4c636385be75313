#include "game/machines/KX_ServerEntity_GunEmplacement.h"

#include <cmath>

#include "engine/core/Tavik_Timers.h"

Tavik_Hashed_List<KX_ServerEntity_GunEmplacement> KX_ServerEntity_GunEmplacement::s_xList(16);

KX_ServerEntity_GunEmplacement::KX_ServerEntity_GunEmplacement(uint32_t guid, uint16_t classification)
    : Tavik_Entity_Server(guid) {
    m_usClassification = classification;
    s_xList.AddToList(this);
}

KX_ServerEntity_GunEmplacement::~KX_ServerEntity_GunEmplacement() { s_xList.Remove(this); }

bool KX_ServerEntity_GunEmplacement::TakeFocus(uint32_t guid) {
    if (guid == 999 || (m_uTakeFocusGuid != 999 && m_uTakeFocusGuid != guid)) {
        return false;
    }
    m_uTakeFocusGuid = guid;
    return true;
}

void KX_ServerEntity_GunEmplacement::ReturnFocus(uint32_t guid) {
    if (m_uTakeFocusGuid == guid) {
        m_uTakeFocusGuid = 999;
    }
}

void KX_ServerEntity_GunEmplacement::Use(uint32_t /*guid*/) { m_fLastUseTime = Tavik_Timers::s_fLocalScaledTime; }

Tavik_Vector_3 KX_ServerEntity_GunEmplacement::GetUsePosition() const {
    return m_xPosition + m_xOrientation * Tavik_Vector_3(0.0f, 1.28f, -1.5f);
}

bool KX_ServerEntity_GunEmplacement::CanShootAt(const Tavik_Vector_3& position) const {
    const Tavik_Vector_3 direction = position - m_xPosition;
    const float length = direction.Length();
    if (length <= 0.0f) {
        return false;
    }
    return direction.Dot(m_xOrientation.GetColumn(2)) >= kBearingCosine * length;
}

bool KX_ServerEntity_GunEmplacement::NoUsePeriodExpired() const {
    return Tavik_Timers::s_fLocalScaledTime - m_fLastUseTime > kNoUsePeriod;
}
