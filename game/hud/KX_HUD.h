// One local player's heads-up display, owned by the player.
// Not built yet beyond its message list: the texts other objects add are kept (newest last, the oldest
// dropped when the list is full) so their senders can be checked; drawing comes with the rest of the HUD.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_HUD {
public:
    static constexpr uint32_t kMaxMessages = 8;

    struct Message {
        const char16_t* m_pwszText;
        const char16_t* m_pwszPrefix;
        const char16_t* m_pwszSuffix;
        uint32_t m_uColour;  // 0: the default colour
    };

    void Update();
    void Render();
    void Reset();

    // The texts are not copied: they are the string table's or the caller's, and outlive the message.
    void AddMessage(const char16_t* text, const char16_t* prefix, const char16_t* suffix, uint32_t colour);

    uint32_t GetNumMessages() const { return m_uNumMessages; }
    // Position 0 is the oldest kept; null past the end.
    const Message* GetMessage(uint32_t position) const;

private:
    Message m_axMessages[kMaxMessages] = {};
    uint32_t m_uNumMessages = 0;
};
