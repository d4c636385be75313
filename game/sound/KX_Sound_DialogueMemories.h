// The game's speakers as dialogue memories. A chatter or companion speaker has numbered lines (dialogue
// ids), each recorded in several variants; its memory picks the variant to play, pre-chooses the next
// one so that the same recording is never heard twice in a row, names the sound and the text, and
// rates how worthy the line is of one of the console's two dialogue voices. The scripted memory plays
// one given sound. Each class owns four memories; the front end fills them and the engine's controller
// plays them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"

// One line's variant choice: the variant that plays next, the one prepared after it, and how many
// there are.
struct KX_DialogueData {
    uint8_t m_ucPlayVariant = 0;
    uint8_t m_ucLoadVariant = 0;
    uint8_t m_ucVariantCount = 0;
};

class StandardDialogueMemory;

// What distinguishes one speaker class from another: its sounds, lines, text page and tables.
struct KX_DialogueSpeaker {
    enum CREATION : uint8_t { CREATION_PLAIN, CREATION_WIDENED, CREATION_COMPANION };

    Tavik_Sound_ID uSoundBase;
    // The number of real lines, which is also the id that means none.
    int32_t iNoneID;
    const char* pszPage;
    // The page's key when it is a fixed id rather than the hash of its name (the names shared with the
    // skins and companions whose ids are fixed); 0 for the others.
    uint32_t uPageKey;
    CREATION eCreation;
    // The text shows only when a listener is well inside the line's range.
    bool bTextOnlyWhenNear;
    bool bChatter;
    const uint8_t* pucVariants;
    // One of the two holds the cumulative offsets.
    const uint8_t* pucOffsets;
    const uint16_t* pusOffsets;
    // Chatter only: priority 0, 1 or 2 per line.
    const int32_t* piPriorities;
    KX_DialogueData* pxData;
    StandardDialogueMemory* (*pfnMemory)(uint32_t index);

    uint32_t GetOffset(int32_t dialogue) const;
    // Draws every line's variants from the shared generator.
    void InitialiseLookupData() const;
};

class StandardDialogueMemory : public DialogueMemory {
public:
    static constexpr uint32_t kNumMemories = 4;
    // Factors of priorities 0, 1 and 2.
    static constexpr float kPriorityFactor[3] = {0.33f, 0.66f, 0.99f};
    static constexpr float kCompanionWorthiness = 0.66f;
    static constexpr float kCompanionVolume = 0.8f;
    // The text of a line that shows only when near needs a listener this far inside its range.
    static constexpr float kNearTextMargin = 10.0f;

    StandardDialogueMemory();

    virtual const KX_DialogueSpeaker& GetSpeaker() const = 0;

    void Clear() override;
    Tavik_Sound_ID GetSoundToPlay() const override;
    Tavik_Sound_ID GetSoundToLoad() const override;
    void ShuffleSoundIndexData() const override;
    void UpdateSoundWorthiness() override;
    void UpdatePosition(const Tavik_Vector_3& position) override;
    uint32_t GetTextIdToShow(bool& show) const override;
    uint32_t GetTextPageHashId() const override;
    int32_t CreateSound(Tavik_Sound_ID sound) const override;
    // Sets the worthiness a newly filled memory has; false when it should not play.
    virtual bool EvaluateSoundWorthiness();

    Tavik_Vector_3 m_xPosition;
    float m_fInnerRadius = 0.0f;
    // Mutable: creating a widened line enlarges it for the rest of the line's life.
    mutable float m_fOuterRadius = 0.0f;
    int32_t m_iDialogueID = 0;
    // Companions only; false plays the line non-positionally.
    bool m_bPositional = false;

    // 1 within a unit of the nearest listener, falling to 0 at the outer radius.
    static float ProximityFactor(const Tavik_Vector_3& position, float outerRadius);
    // A random number below the count from the shared generator.
    static uint32_t RandomBelow(uint32_t count);

protected:
    const KX_DialogueData* Data() const;
    // The widened creation: a line that would be heard at all starts at no less than half strength.
    int32_t CreateWidened(Tavik_Sound_ID sound) const;
};

// The classes differ only in their tables; each owns its four memories.
#define KX_DIALOGUE_MEMORY_CLASS(Name, OffsetType, OffsetTable, Lines, HasPriorities)                       \
    class Name : public StandardDialogueMemory {                                                            \
    public:                                                                                                 \
        static constexpr int32_t kNoneID = Lines;                                                           \
        Name() { m_iDialogueID = kNoneID; }                                                                 \
        const KX_DialogueSpeaker& GetSpeaker() const override { return s_xSpeaker; }                        \
        static void InitialiseLookupData() { s_xSpeaker.InitialiseLookupData(); }                           \
        static Name s_axDialogueMemory[kNumMemories];                                                       \
        static KX_DialogueData s_axDialogueData[Lines + 1];                                                 \
        static const OffsetType OffsetTable[Lines + 1];                                                     \
        static const uint8_t s_aucVariants[Lines + 1];                                                      \
        static const int32_t s_aeDIDToPriority[HasPriorities ? Lines + 1 : 1];                              \
        static const KX_DialogueSpeaker s_xSpeaker;                                                         \
    }

KX_DIALOGUE_MEMORY_CLASS(DodezaDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 11, false);
KX_DIALOGUE_MEMORY_CLASS(ZoruDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 13, false);
KX_DIALOGUE_MEMORY_CLASS(DazidiDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 13, false);
KX_DIALOGUE_MEMORY_CLASS(RivuInfantrymanDialogueMemory, uint16_t, s_ausDIDToSoundOffset, 28, true);
KX_DIALOGUE_MEMORY_CLASS(VozizozInfantrymanDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 8, true);
KX_DIALOGUE_MEMORY_CLASS(RivuSergeantDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 13, true);
KX_DIALOGUE_MEMORY_CLASS(VozizozSergeantDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 9, true);
KX_DIALOGUE_MEMORY_CLASS(DovureDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 20, true);
KX_DIALOGUE_MEMORY_CLASS(GIDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 7, true);
KX_DIALOGUE_MEMORY_CLASS(ZozirDialogueMemory, uint8_t, s_aucDIDToSoundOffset, 4, true);

#undef KX_DIALOGUE_MEMORY_CLASS

// A scripted line: one given sound at a place.
class ScriptedDialogueMemory : public DialogueMemory {
public:
    static constexpr uint32_t kNumMemories = 4;
    static constexpr float kWorthiness = 0.99f;
    static constexpr float kOuterRadius = 50.0f;

    void Clear() override;
    Tavik_Sound_ID GetSoundToPlay() const override { return m_uSoundID; }
    Tavik_Sound_ID GetSoundToLoad() const override { return m_uSoundID; }
    void ShuffleSoundIndexData() const override {}
    void UpdateSoundWorthiness() override {}
    void UpdatePosition(const Tavik_Vector_3& position) override;
    uint32_t GetTextIdToShow(bool& show) const override;
    uint32_t GetTextPageHashId() const override;
    int32_t CreateSound(Tavik_Sound_ID sound) const override;
    bool EvaluateSoundWorthiness();

    Tavik_Sound_ID m_uSoundID = 0;
    Tavik_Vector_3 m_xPosition;

    static ScriptedDialogueMemory s_axDialogueMemory[kNumMemories];
};
