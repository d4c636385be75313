// The engine's dialogue bookkeeping. Spoken lines are ordinary sounds, but the console plays only two at
// once and each must be tracked until whoever asked for it lets go. A line is a dialogue memory (which
// sound, where, how worthy of a voice, which text, which variant comes next); memories live in static
// arrays owned by their classes, and the controller borrows a pointer to each line's memory in one of
// 40 slots whose index is the line's dialogue handle (-1 none).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/sound/Tavik_Sound_System.h"

class DialogueMemory {
public:
    enum STATE : int32_t {
        STATE_FREE = 0,      // may be claimed by a play request
        STATE_CLAIMED = 1,   // filled in, play being attempted (inside one play call only)
        STATE_PLAYING = 2,   // in a slot, its sound playing
        STATE_FINISHED = 3,  // ended, expelled or stopped; the slot stays taken until the owner releases it
        STATE_RELEASED = 4,  // cleared by its owner; the controller empties the slot at its next update
    };

    // Speaker flags a line carries.
    static constexpr uint32_t FLAG_NEEDS_LIVING_PLAYER = 0x1u;
    static constexpr uint32_t FLAG_DAZIDI = 0x2u;
    static constexpr uint32_t FLAG_DODEZA = 0x4u;
    static constexpr uint32_t FLAG_ZORU = 0x8u;
    static constexpr uint32_t FLAG_OPTIONAL_CHATTER = 0x10u;
    static constexpr uint32_t FLAG_ROZODADI = 0x20u;
    static constexpr uint32_t FLAG_RIVU = 0x40u;
    static constexpr uint32_t FLAG_DUCKING_TANNOY = 0x80u;
    static constexpr uint32_t FLAG_GI = 0x100u;
    static constexpr uint32_t FLAG_VEDAZ = 0x200u;
    static constexpr uint32_t FLAG_VOZIZOZ = 0x400u;
    static constexpr uint32_t FLAGS_COMPANION = FLAG_DAZIDI | FLAG_DODEZA | FLAG_ZORU;

    DialogueMemory() = default;
    virtual ~DialogueMemory() = default;
    DialogueMemory(const DialogueMemory&) = delete;
    DialogueMemory& operator=(const DialogueMemory&) = delete;

    virtual void Clear() = 0;
    // The sound of the line to play now; 0 nothing.
    virtual Tavik_Sound_ID GetSoundToPlay() const = 0;
    // What the line's replaceable slot should hold once this line has played.
    virtual Tavik_Sound_ID GetSoundToLoad() const = 0;
    // Moves the speaker's choice on after a line has played.
    virtual void ShuffleSoundIndexData() const = 0;
    virtual void UpdateSoundWorthiness() = 0;
    virtual void UpdatePosition(const Tavik_Vector_3& position) = 0;
    virtual uint32_t GetTextIdToShow(bool& show) const = 0;
    // The name hash of the text page; 0 shows no text.
    virtual uint32_t GetTextPageHashId() const = 0;
    // Creates (does not start) the line's sound: its handle, or -1.
    virtual int32_t CreateSound(Tavik_Sound_ID sound) const = 0;

    float m_fWorthiness = 0.0f;
    int32_t m_iSoundHandle = -1;
    uint32_t m_uSpeakerFlags = 0;
    int32_t m_eState = STATE_FREE;
};

// A public-address line; the engine's own kind of memory.
class TannoyDialogueMemory : public DialogueMemory {
public:
    static constexpr uint32_t kNumMemories = 4;
    // A tannoy line's text id is its sound id less this.
    static constexpr uint32_t kTextIdOffset = 20000;
    static constexpr float kWorthiness = 0.98f;

    void Clear() override;
    Tavik_Sound_ID GetSoundToPlay() const override { return m_uSoundID; }
    Tavik_Sound_ID GetSoundToLoad() const override { return m_uSoundID; }
    void ShuffleSoundIndexData() const override {}
    void UpdateSoundWorthiness() override {}
    void UpdatePosition(const Tavik_Vector_3& /*position*/) override {}
    uint32_t GetTextIdToShow(bool& show) const override;
    uint32_t GetTextPageHashId() const override;
    int32_t CreateSound(Tavik_Sound_ID sound) const override;

    // Asked before a line plays; defined by the game.
    bool Project_ShouldPlayThisSound() const;

    // Whether any of the four is not free.
    static bool AnyPlaying();
    // Whether a playing one carries a flag of the mask.
    static bool AnyPlayingWithFlag(uint32_t mask);
    // Whether a playing one owns the sound handle; then its speaker flags (the first in array order).
    static bool AnyPlayingWithHandle(uint32_t& speakerFlags, int32_t soundHandle);

    Tavik_Sound_ID m_uSoundID = 0;
    bool m_bPositional = false;
    Tavik_Vector_3 m_xPosition;
    float m_fInnerRadius = 0.0f;
    float m_fOuterRadius = 0.0f;

    static TannoyDialogueMemory s_axDialogueMemory[kNumMemories];
};

class Tavik_Sound_DialogueController {
public:
    static constexpr int32_t kNumSlots = 40;
    // Above every worthiness a line can have: the starting minimum when looking for one to expel.
    static constexpr float kExpelCeiling = 1.1f;

    static void Initialise();
    // Empties the slots of released memories; others stay as they are.
    static void Shutdown();
    static void Update();

    // Sound id, inner radius, outer radius, volume, speaker flags, position (null: not positioned) ->
    // dialogue handle or -1. A tannoy line never expels another.
    static int32_t PlayTannoyDialogue(const Tavik_Sound_ID& sound, const float& innerRadius, const float& outerRadius,
                                      const float& volume, const uint32_t& speakerFlags, const Tavik_Vector_3* position);
    static void UpdateDialoguePosition(const int32_t& handle, const Tavik_Vector_3& position);
    // Releases a finished line: the handle becomes -1 and the memory released. Otherwise nothing.
    static void UpdateDialogueHandle(int32_t& handle);
    // Stops and releases the line at once; -1, out of range or an empty slot is ignored.
    static void DestroyDialogue(int32_t& handle);
    // Stops every playing line; their owners' handles stay valid until released.
    static void DestroyAllDialogue();
    static bool PlatformSoundLimitReached();
    // Stops the least worthy playing line strictly below the newcomer's worthiness; false when none.
    static bool ExpelWorseSound(float worthiness);
    // Plays a filled-in memory: its dialogue handle, or -1.
    static int32_t PlaySound(DialogueMemory* memory, float volume);

    // Shows a line's text (page hash, text id, speaker flags); defined by the game.
    static void Project_SendShowTextMessage(uint32_t page, uint32_t text, uint32_t speakerFlags);

    // The engine calls the game's hooks through this table (tests replace entries as
    // engine/core/Tavik_ProjectHooks.h describes).
    struct ProjectHooks {
        void (*pfnProject_SendShowTextMessage)(uint32_t page, uint32_t text, uint32_t speakerFlags);
        bool (*pfnProject_ShouldPlayThisSound)(const TannoyDialogueMemory& memory);
    };
    static ProjectHooks s_xProjectHooks;

    static DialogueMemory* s_apxDialogueMemory[kNumSlots];
    static int32_t s_iPlayingSounds;
    static uint8_t s_ucMemorySize;
    static bool s_bPitchUsesTimeScale;
    static float s_fTimeScaleToUse;

private:
    // Stops a playing line and swaps the speaker's next variant into its replaceable slot.
    static void FinishLine(DialogueMemory& memory);
};
