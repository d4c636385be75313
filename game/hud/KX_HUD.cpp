#include "game/hud/KX_HUD.h"

namespace {

// Copies at most capacity - 1 characters and always terminates.
void CopyText(char16_t* destination, uint32_t capacity, const char16_t* source) {
    uint32_t length = 0;
    if (source != nullptr) {
        while (length + 1 < capacity && source[length] != 0) {
            destination[length] = source[length];
            ++length;
        }
    }
    destination[length] = 0;
}

bool IsTableHint(int32_t hint) { return hint >= 0 && hint < KX_HUD::kNumHints; }

}  // namespace

void KX_HUD::Update() {}
void KX_HUD::Render() {}
void KX_HUD::RenderMultiplayerTimer() {}
void KX_HUD::RenderMultiplayerObjective() {}

void KX_HUD::Reset() { *this = KX_HUD(); }

void KX_HUD::AddMessage(const char16_t* text, const char16_t* prefix, const char16_t* suffix, uint32_t colour) {
    if (text == nullptr) {
        return;
    }
    if (m_uNumMessages == kMaxMessages) {
        for (uint32_t position = 1; position < kMaxMessages; ++position) {
            m_axMessages[position - 1] = m_axMessages[position];
        }
        --m_uNumMessages;
    }
    Message& message = m_axMessages[m_uNumMessages++];
    CopyText(message.m_awszText, kMaxMessageLength, text);
    CopyText(message.m_awszPrefix, kMaxAffixLength, prefix);
    CopyText(message.m_awszSuffix, kMaxAffixLength, suffix);
    message.m_uColour = colour;
}

const KX_HUD::Message* KX_HUD::GetMessage(uint32_t position) const {
    return position < m_uNumMessages ? &m_axMessages[position] : nullptr;
}

bool KX_HUD::ShowHintMessage(int32_t hint) {
    if (!IsTableHint(hint)) {
        return false;
    }
    m_abHintShown[hint] = true;
    return true;
}

void KX_HUD::RemoveHintMessage(int32_t hint, bool force, bool noFollowOn) {
    if (!IsTableHint(hint)) {
        return;
    }
    m_abHintShown[hint] = false;
    m_xLastHintRemoval = HintRemoval{hint, force, noFollowOn};
}

bool KX_HUD::IsHintShown(int32_t hint) const { return IsTableHint(hint) && m_abHintShown[hint]; }

void KX_HUD::ShowAimHelper(bool show, KX_HUD_AimArc::TYPE type) {
    m_bAimHelperShown = show;
    m_eAimHelperType = type;
}

void KX_HUD::AddHitDirection(const Tavik_Vector_3& direction) {
    if (m_uNumHitDirections == kMaxHitDirections) {
        for (uint32_t position = 1; position < kMaxHitDirections; ++position) {
            m_axHitDirections[position - 1] = m_axHitDirections[position];
        }
        --m_uNumHitDirections;
    }
    m_axHitDirections[m_uNumHitDirections++] = direction;
}

const Tavik_Vector_3* KX_HUD::GetHitDirection(uint32_t position) const {
    return position < m_uNumHitDirections ? &m_axHitDirections[position] : nullptr;
}

void KX_HUD::SetTimerProgressDisplay(float start, float current, bool show) {
    m_fTimerStart = start;
    m_fTimerCurrent = current;
    m_bTimerShown = show;
}

void KX_HUD::SetElementMask(uint32_t index, uint32_t mask) {
    if (index < 2) {
        m_auElementMasks[index] = mask;
    }
}

uint32_t KX_HUD::GetElementMask(uint32_t index) const {
    return index < 2 ? m_auElementMasks[index] : kAllElementsVisible;
}
