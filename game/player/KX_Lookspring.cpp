#include "game/player/KX_Lookspring.h"

void KX_Lookspring::Reset() {
    m_fTime = 0.0f;
    m_ucActive = 0;
    m_xAngles = Tavik_Euler_3();
    m_fBlend = 0.0f;
}
