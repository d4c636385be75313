// The sound set every client actor owns: a few general slots whose sounds follow the actor and free
// themselves when they end, plus a voice slot (hurt, death), a scrambled slot and a bullet-hit slot.
// Species sets derive from it and differ only in the ids they choose and a few extra layers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_AnimFlag.h"
#include "game/weapons/KX_WeaponID.h"

class KX_ClientActor_Sounds {
public:
    // One slot: a sound handle of the sound system (-1 when empty) and how the sound was made.
    struct SoundData {
        // The slot stays busy while its sound is stopped (a loop between its plays).
        static constexpr uint8_t FLAG_LOOPED = 0x80u;
        // Created without a position, so Update never moves it.
        static constexpr uint8_t FLAG_NON_POSITIONAL = 0x40u;

        int32_t m_iHandle = -1;
        uint8_t m_ucFlags = 0;

        bool IsEmpty() const { return m_iHandle == -1; }
        bool IsLooped() const { return (m_ucFlags & FLAG_LOOPED) != 0; }
        bool IsNonPositional() const { return (m_ucFlags & FLAG_NON_POSITIONAL) != 0; }
    };

    // The general-slot count most actors use.
    static constexpr uint8_t kDefaultSlotCount = 3;

    // Event bits of an animation frame (Tavik_Animation::GetFlagsForAllAnimsLastFrame).
    static constexpr int kEventFootstepFirst = 1 << 0;
    static constexpr int kEventFootstepSecond = 1 << 1;
    static constexpr int kEventBodyFall = 1 << 2;
    static constexpr int kEventFloorScuff = 1 << 3;
    static constexpr int kEventMovementJangle = 1 << 4;
    static constexpr int kEventGruntJump = 1 << 6;
    static constexpr int kEventGruntLand = 1 << 7;

    // Bullet-hit ids: head 1389 + a draw below 2, elsewhere 1378 + a draw below 4.
    static constexpr Tavik_Sound_ID kBulletHitHeadSID = 1389;
    static constexpr Tavik_Sound_ID kBulletHitBodySID = 1378;
    // Armoured species: 1382 + a draw below 2 under the bullet hit; the tactical armour's plating
    // 1358 + a draw below 4 in its place.
    static constexpr Tavik_Sound_ID kArmourHitSID = 1382;
    static constexpr Tavik_Sound_ID kPlatingHitSID = 1358;
    static constexpr Tavik_Sound_ID kGruntJumpSID = 1100;
    static constexpr Tavik_Sound_ID kGruntLandSID = 1104;

    // A set made with 0 slots has no usable general slots: every general operation is then a no-op
    // rather than a modulo by zero when all slots are "busy".
    explicit KX_ClientActor_Sounds(unsigned char slotCount);
    virtual ~KX_ClientActor_Sounds();
    KX_ClientActor_Sounds(const KX_ClientActor_Sounds&) = delete;
    KX_ClientActor_Sounds& operator=(const KX_ClientActor_Sounds&) = delete;

    // ---- Virtual operations, in slot order ------------------------------------------------------------------
    // Every frame: stores position and velocity, moves playing sounds there, frees ended ones.
    virtual void Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity);
    virtual Tavik_Sound_ID GetHurtSID();
    virtual Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit);
    // The owner's hit-reaction flags (21..28): one bullet-hit sound when they rise from none.
    virtual void PlaySoundsForAnimFlags(const KX_AnimFlag& current, const KX_AnimFlag& previous);
    // Stores the position only; sounds move to it at the next Update.
    virtual void SetPosition(const Tavik_Vector_3& position);
    virtual Tavik_Sound_ID GetScrambledSID();
    virtual void PlayFootstepSound(short material);
    virtual void PlayBodyFallSound();
    virtual void PlayFloorScuffSound();
    virtual void PlayMovementJangleSound();
    virtual void PlayGruntJumpSound();
    virtual void PlayGruntLandSound();
    virtual void PlayBulletHitSound(bool headHit);

    // ---- General slots -----------------------------------------------------------------------------------------
    // Callers pass 1.0 to leave volume or pitch as the sound's own.
    void PlayGeneralSound(const Tavik_Sound_ID& id, float volume, bool looped, float pitch);
    void PlayGeneralSound2D(const Tavik_Sound_ID& id, float volume, bool looped, float pitch);
    // Positional, with the outer radius widened so the nearest listener hears at least minimumVolume
    // of fall-off (only when it hears some but less).
    void PlayGeneralSoundWithMinimumVolume(const Tavik_Sound_ID& id, float minimumVolume, bool looped, float pitch);
    // These act on the first general slot (in slot order) whose sound has that id.
    bool GeneralSoundIsPlaying(const Tavik_Sound_ID& id) const;
    void AdjustGeneralSoundVolume(const Tavik_Sound_ID& id, float volume);
    void AdjustGeneralSoundPitch(const Tavik_Sound_ID& id, float pitch);
    void StopGeneralSound(const Tavik_Sound_ID& id);
    // The slot for a new sound of that id: its own old slot (freed), else the first empty one, else a
    // drawn one (freed). -1 when the slots are not usable.
    int GetFreeIndex(const Tavik_Sound_ID& id);

    // ---- Voice and scrambled slots -------------------------------------------------------------------------------
    // An outer radius of -1 takes the sound's default.
    void PlayHurtSound(float outerRadius);
    void PlayDeathSound(KX_WEAPON_ID weapon, bool headHit, float outerRadius);
    void PlayScrambledSound();
    void StopScrambledSound();

    // The animations' sound-event bits over the last frame (bits 0-4, 6, 7; others ignored).
    void PlaySoundsForAnimFlags(int eventBits, short material, bool onFloor);
    // Frees the general, voice, scrambled and impact slots (not a species' armour slot).
    void StopAllSounds();

    // ---- State ----------------------------------------------------------------------------------------------
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Vector_3& GetVelocity() const { return m_xVelocity; }
    unsigned char GetSlotCount() const { return m_ucSlotCount; }
    bool SlotsAreUsable() const { return m_bSlotsUsable; }
    // Null past the slot count or when the slots are not usable.
    const SoundData* GetGeneralSlot(unsigned int index) const;
    const SoundData& GetVoiceSlot() const { return m_xVoice; }
    const SoundData& GetScrambledSlot() const { return m_xScrambled; }
    const SoundData& GetImpactSlot() const { return m_xImpact; }

protected:
    // Draws from the engine's shared generator: v modulo n, and v / 2^31.
    static uint32_t DrawBelow(uint32_t count);
    static float DrawFraction();

    // Destroys the slot's sound (if any) and returns it to the empty state.
    static void FreeSlot(SoundData& slot);
    // Frees a slot whose sound has stopped.
    static void FreeSlotIfStopped(SoundData& slot);
    // Creates a sound without a position into the slot (non-positional, not looped); false when none.
    static bool CreateSound2DInSlot(SoundData& slot, Tavik_Sound_ID id);

private:
    // Step 3 of play: positional or not, volume and pitch applied only when not 1.0.
    void PlayInGeneralSlot(const Tavik_Sound_ID& id, float volume, bool looped, float pitch, bool positional);
    // The first general slot whose sound has that id, or -1.
    int FindGeneralSlot(const Tavik_Sound_ID& id) const;
    // Creates a positional sound into the voice or scrambled slot and starts it once.
    void PlayInVoiceSlot(SoundData& slot, Tavik_Sound_ID id, float outerRadius);

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xVelocity;
    unsigned char m_ucSlotCount = 0;
    bool m_bSlotsUsable = false;
    SoundData* m_pxSlots = nullptr;
    SoundData m_xVoice;
    SoundData m_xScrambled;
    SoundData m_xImpact;
};
