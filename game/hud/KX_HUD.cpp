#include "game/hud/KX_HUD.h"

void KX_HUD::Update() {}
void KX_HUD::Render() {}

void KX_HUD::Reset() { m_uNumMessages = 0; }

void KX_HUD::AddMessage(const char16_t* text, const char16_t* prefix, const char16_t* suffix, uint32_t colour) {
    if (m_uNumMessages == kMaxMessages) {
        for (uint32_t position = 1; position < kMaxMessages; ++position) {
            m_axMessages[position - 1] = m_axMessages[position];
        }
        --m_uNumMessages;
    }
    m_axMessages[m_uNumMessages++] = Message{text, prefix, suffix, colour};
}

const KX_HUD::Message* KX_HUD::GetMessage(uint32_t position) const {
    return position < m_uNumMessages ? &m_axMessages[position] : nullptr;
}
