// A framed HUD panel that opens when given a message, grows to fit its texts, shows them for their
// durations and closes again (0.1 s each way); the general kind holds up to 8 messages and never
// overwrites. KX_HUD_HintMessageBox is the kind the HUD builds: one message that a new one replaces,
// button glyphs inside the text, a prompt line under it and the menu pointer while open.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Vector_2.h"

class KX_HUD;

class KX_HUD_MessageBox {
public:
    static constexpr uint32_t kNumRecords = 8;
    static constexpr uint32_t kTextLength = 300;
    static constexpr float kTransitionTime = 0.1f;
    static constexpr int32_t kHintPromptText = 743;

    enum STATE : int32_t { STATE_CLOSED = 0, STATE_OPENING = 1, STATE_OPEN = 2, STATE_CLOSING = 3 };

    // The id is a name hash that names the box; it is not kept.
    KX_HUD_MessageBox(uint32_t id, float maximumWidth, const Tavik_Vector_2& origin, KX_HUD* hud, uint32_t flags);
    virtual ~KX_HUD_MessageBox() = default;

    void Update();
    virtual void Render();
    // A null text does nothing; a text already held (unless duplicates are allowed) only extends its time.
    void AddMessage(const char16_t* text, float duration, bool allowDuplicates);
    virtual void CalculateRequiredWidthAndHeight(float& width, float& height);
    virtual uint32_t GetMaxMessages() const { return kNumRecords; }
    virtual bool AllowOverwrites() const { return false; }
    virtual void PrintCaption(const char16_t* text, const Tavik_Bounding_Rectangle& rectangle, float scale,
                              uint32_t colour, uint32_t format);

    STATE GetState() const { return m_eState; }
    float GetStateTimer() const { return m_fStateTimer; }
    float GetCurrentWidth() const { return m_fCurrentWidth; }
    float GetCurrentHeight() const { return m_fCurrentHeight; }
    float GetTargetWidth() const { return m_fTargetWidth; }
    float GetTargetHeight() const { return m_fTargetHeight; }
    // Empty for a free slot or one past the records.
    const char16_t* GetMessage(uint32_t slot) const { return slot < kNumRecords ? m_awszMessages[slot] : u""; }
    float GetMessageTimer(uint32_t slot) const { return slot < kNumRecords ? m_afMessageTimers[slot] : 0.0f; }
    bool HasAnyMessage() const;

protected:
    // The menu font at the menu font scale; the owner's key configuration measures button glyphs.
    void SelectFont() const;
    bool DrawFrame(Tavik_Vector_2& origin) const;
    void PrintTexts(const Tavik_Vector_2& origin);

    float m_fStateTimer = 0.0f;
    STATE m_eState = STATE_CLOSED;
    KX_HUD* m_pxHUD = nullptr;
    uint32_t m_uFlags = 0;
    Tavik_Vector_2 m_xOrigin;
    float m_fMaxWidth = 0.0f;
    float m_fCurrentHeight = 0.0f;
    float m_fCurrentWidth = 0.0f;
    float m_fTargetWidth = 0.0f;
    float m_fTargetHeight = 0.0f;
    char16_t m_awszMessages[kNumRecords][kTextLength] = {};
    float m_afMessageTimers[kNumRecords] = {};
    // The last Render drew the frame (its tiles are loaded): the texts and the prompt follow it.
    bool m_bFrameDrawn = false;
};

class KX_HUD_HintMessageBox : public KX_HUD_MessageBox {
public:
    using KX_HUD_MessageBox::KX_HUD_MessageBox;

    void Render() override;
    void CalculateRequiredWidthAndHeight(float& width, float& height) override;
    uint32_t GetMaxMessages() const override { return 1; }
    bool AllowOverwrites() const override { return true; }
    void PrintCaption(const char16_t* text, const Tavik_Bounding_Rectangle& rectangle, float scale, uint32_t colour,
                      uint32_t format) override;
};
