/*
 * Plays an actor's sounds through a fixed array of general slots plus one slot each for the voice,
 * the scrambled sound and the bullet impact. Each slot owns one sound handle, with -1 meaning
 * empty, and FreeSlot is where handles are destroyed. Play calls empty a slot, create the sound,
 * set it up and start it; Update then moves the positional sounds with the actor and releases
 * those that have ended. Sounds start at the stored position, so SetPosition or Update has to run
 * before a play call for it to be current.
 */
#include "game/actors/KX_ClientActor_Sounds.h"

#include <initializer_list>
#include <new>

#include "engine/core/Tavik_Random.h"
#include "game/core/KX_Material_System.h"

namespace {

using SS = Tavik_Sound_System;

// The hit-reaction anim flags 21..28 are the low eight bits of the flag set's first word.
constexpr uint32_t kHitReactionWord = 0;
constexpr uint32_t kHitReactionMask = 0xFFu;
// Flag 21 is bit 0 of that word, so flag 27 is bit 6: a head hit lies within the hit-reaction mask
// too.
constexpr uint32_t kAnimFlagHeadHit = 27;

}  // namespace

KX_ClientActor_Sounds::KX_ClientActor_Sounds(unsigned char slotCount) : m_ucSlotCount(slotCount) {
    // With no slots the "all busy" choice would draw below zero: such a set is simply unusable.
    if (slotCount > 0) {
        m_pxSlots = new (std::nothrow) SoundData[slotCount];
    }
    // The general-slot methods check this before touching the array, so a set without one ignores
    // their requests.
    m_bSlotsUsable = m_pxSlots != nullptr;
}

KX_ClientActor_Sounds::~KX_ClientActor_Sounds() {
    if (m_pxSlots != nullptr) {
        // The slots hold bare handles, so each sound must be destroyed before the array goes;
        // deleting the array alone would leave the sounds behind.
        for (unsigned int index = 0; index < m_ucSlotCount; ++index) {
            FreeSlot(m_pxSlots[index]);
        }
        delete[] m_pxSlots;
    }
    FreeSlot(m_xVoice);
    FreeSlot(m_xScrambled);
    FreeSlot(m_xImpact);
}

// ---- Random draws ---------------------------------------------------------------------------------------------

uint32_t KX_ClientActor_Sounds::DrawBelow(uint32_t count) {
    // The shift drops the lowest bit of the draw and the remainder brings it below count: a
    // shifted value of 7 with a count of 4 gives 3. A count of 0 gives 0 instead of dividing by
    // zero, though the generator has still advanced.
    const uint32_t value = Tavik_Random::s_xSharedGenerator.Step() >> 1;
    return count != 0 ? value % count : 0u;
}

float KX_ClientActor_Sounds::DrawFraction() {
    // Scales the shifted draw by 2 to the power of 31: a value of 1073741824 gives 0.5.
    return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) * (1.0f / 2147483648.0f);
}

// ---- Slots ----------------------------------------------------------------------------------------------------

void KX_ClientActor_Sounds::FreeSlot(SoundData& slot) {
    // The test makes freeing an empty slot harmless, so callers free first without asking whether
    // anything is there.
    if (slot.m_iHandle != -1) {
        SS::DestroySound(slot.m_iHandle);
    }
    slot.m_iHandle = -1;
    slot.m_ucFlags = 0;
}

void KX_ClientActor_Sounds::FreeSlotIfStopped(SoundData& slot) {
    if (slot.m_iHandle != -1 && !SS::SoundIsPlaying(slot.m_iHandle)) {
        FreeSlot(slot);
    }
}

// Overwrites the handle, so the slot must already be empty or its old sound would be lost. On
// failure the slot is left empty and the result is false.
bool KX_ClientActor_Sounds::CreateSound2DInSlot(SoundData& slot, Tavik_Sound_ID id) {
    slot.m_iHandle = SS::CreateSound(id);
    slot.m_ucFlags = slot.m_iHandle != -1 ? SoundData::FLAG_NON_POSITIONAL : 0;
    return slot.m_iHandle != -1;
}

const KX_ClientActor_Sounds::SoundData* KX_ClientActor_Sounds::GetGeneralSlot(unsigned int index) const {
    // Null for an index out of range as well as for a set without slots.
    return m_bSlotsUsable && index < m_ucSlotCount ? &m_pxSlots[index] : nullptr;
}

// Returns a slot that is already empty and ready to fill, or -1 for an unusable set. It looks
// first for the slot holding the same id, then for the first empty one, then draws one at random.
// Since it may end a sound, call it only when about to play something.
int KX_ClientActor_Sounds::GetFreeIndex(const Tavik_Sound_ID& id) {
    if (!m_bSlotsUsable) {
        return -1;
    }
    // A sound never plays twice at once in one set: replaying it restarts it in its own slot.
    const int playing = FindGeneralSlot(id);
    if (playing >= 0) {
        FreeSlot(m_pxSlots[playing]);
        return playing;
    }
    for (unsigned int index = 0; index < m_ucSlotCount; ++index) {
        if (m_pxSlots[index].IsEmpty()) {
            return static_cast<int>(index);
        }
    }
    // Every slot busy: a drawn one is sacrificed, looped or not, so a request never fails.
    const int sacrificed = static_cast<int>(DrawBelow(m_ucSlotCount));
    FreeSlot(m_pxSlots[sacrificed]);
    return sacrificed;
}

// Slots do not record their id, so it is asked of the sound system through the handle. A sound
// that has ended but has not yet been released still matches.
int KX_ClientActor_Sounds::FindGeneralSlot(const Tavik_Sound_ID& id) const {
    if (!m_bSlotsUsable) {
        return -1;
    }
    for (unsigned int index = 0; index < m_ucSlotCount; ++index) {
        const SoundData& slot = m_pxSlots[index];
        if (!slot.IsEmpty() && SS::GetSoundIDFromSoundHandle(slot.m_iHandle) == id) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// ---- Frame ----------------------------------------------------------------------------------------------------

void KX_ClientActor_Sounds::SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }

void KX_ClientActor_Sounds::Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) {
    if (!m_bSlotsUsable) {
        return;
    }
    // Stored before the loops, so the sounds moved below get this frame's position.
    m_xPosition = position;
    m_xVelocity = velocity;
    for (unsigned int index = 0; index < m_ucSlotCount; ++index) {
        SoundData& slot = m_pxSlots[index];
        if (slot.IsEmpty()) {
            continue;
        }
        // Only one-shots are released on ending. A looped sound keeps its slot even when reported
        // as not playing, until it is stopped, replayed or sacrificed.
        if (!SS::SoundIsPlaying(slot.m_iHandle) && !slot.IsLooped()) {
            FreeSlot(slot);
        } else if (!slot.IsNonPositional()) {
            SS::SetSoundPosition(slot.m_iHandle, m_xPosition, SS::s_b3dSoundEQDefault);
        }
    }
    // These two slots hold positional one-shots, so no flags need testing: a sound is either moved
    // or, once it has ended, released.
    for (SoundData* slot : {&m_xVoice, &m_xScrambled}) {
        if (slot->IsEmpty()) {
            continue;
        }
        if (SS::SoundIsPlaying(slot->m_iHandle)) {
            SS::SetSoundPosition(slot->m_iHandle, m_xPosition, SS::s_b3dSoundEQDefault);
        } else {
            FreeSlot(*slot);
        }
    }
    // The bullet hit is a flat sound: it is never moved.
    FreeSlotIfStopped(m_xImpact);
}

void KX_ClientActor_Sounds::StopAllSounds() {
    if (!m_bSlotsUsable) {
        return;
    }
    for (unsigned int index = 0; index < m_ucSlotCount; ++index) {
        FreeSlot(m_pxSlots[index]);
    }
    FreeSlot(m_xVoice);
    FreeSlot(m_xScrambled);
    FreeSlot(m_xImpact);
}

// ---- General slots --------------------------------------------------------------------------------------------

void KX_ClientActor_Sounds::PlayInGeneralSlot(const Tavik_Sound_ID& id, float volume, bool looped, float pitch,
                                              bool positional) {
    // From here on any earlier sound in the chosen slot is gone, even if creating the new one
    // fails.
    const int index = GetFreeIndex(id);
    if (index < 0) {
        return;
    }
    SoundData& slot = m_pxSlots[index];
    slot.m_iHandle = positional ? SS::Create3dSound(id, &m_xPosition, -1.0f, -1.0f) : SS::CreateSound(id);
    if (slot.m_iHandle == -1) {
        // An id no bank holds leaves the slot empty.
        slot.m_ucFlags = 0;
        return;
    }
    // The flags steer Update: looped keeps a silent slot from being released, and non-positional
    // keeps the sound from being moved.
    slot.m_ucFlags = static_cast<uint8_t>((looped ? SoundData::FLAG_LOOPED : 0) |
                                          (positional ? 0 : SoundData::FLAG_NON_POSITIONAL));
    // Volume and pitch are set between creation and PlaySound, so the sound starts with them; 1.0
    // is taken as needing no change.
    if (volume != 1.0f) {
        SS::SetSoundVolume(slot.m_iHandle, volume);
    }
    if (pitch != 1.0f) {
        SS::SetSoundPitch(slot.m_iHandle, pitch);
    }
    SS::PlaySound(slot.m_iHandle, looped);
}

void KX_ClientActor_Sounds::PlayGeneralSound(const Tavik_Sound_ID& id, float volume, bool looped, float pitch) {
    PlayInGeneralSlot(id, volume, looped, pitch, true);
}

void KX_ClientActor_Sounds::PlayGeneralSound2D(const Tavik_Sound_ID& id, float volume, bool looped, float pitch) {
    PlayInGeneralSlot(id, volume, looped, pitch, false);
}

void KX_ClientActor_Sounds::PlayGeneralSoundWithMinimumVolume(const Tavik_Sound_ID& id, float minimumVolume,
                                                              bool looped, float pitch) {
    const int index = GetFreeIndex(id);
    if (index < 0) {
        return;
    }
    // Fall-off is judged with an inner radius of 1.0; a listener that hears nothing at the default
    // reach is left alone, one that hears a little has the reach widened to the minimum.
    constexpr float kJudgedInnerRadius = 1.0f;
    float outerRadius = SS::GetDefaultOuterRadius(id);
    const float factor = SS::IsPositionInRange(m_xPosition, outerRadius, kJudgedInnerRadius);
    // With a minimum of 0.5, a factor of 0.2 widens the reach, while 0.7 is loud enough and 0 is
    // out of range, so both keep the default radius.
    if (factor > 0.0f && factor < minimumVolume) {
        outerRadius = SS::GetRequiredOuterRadius(m_xPosition, minimumVolume, kJudgedInnerRadius);
    }
    SoundData& slot = m_pxSlots[index];
    slot.m_iHandle = SS::Create3dSound(id, &m_xPosition, outerRadius, -1.0f);
    if (slot.m_iHandle == -1) {
        slot.m_ucFlags = 0;
        return;
    }
    // The non-positional flag stays clear, so Update keeps this sound at the actor.
    slot.m_ucFlags = looped ? SoundData::FLAG_LOOPED : 0;
    if (pitch != 1.0f) {
        SS::SetSoundPitch(slot.m_iHandle, pitch);
    }
    SS::PlaySound(slot.m_iHandle, looped);
}

bool KX_ClientActor_Sounds::GeneralSoundIsPlaying(const Tavik_Sound_ID& id) const {
    const int index = FindGeneralSlot(id);
    // Finding the slot is not enough: a one-shot that has ended keeps its handle until the next
    // Update.
    return index >= 0 && SS::SoundIsPlaying(m_pxSlots[index].m_iHandle);
}

void KX_ClientActor_Sounds::AdjustGeneralSoundVolume(const Tavik_Sound_ID& id, float volume) {
    const int index = FindGeneralSlot(id);
    // An id that is in no slot is ignored, so callers may adjust a sound that has already ended or
    // been replaced.
    if (index >= 0) {
        SS::SetSoundVolume(m_pxSlots[index].m_iHandle, volume);
    }
}

void KX_ClientActor_Sounds::AdjustGeneralSoundPitch(const Tavik_Sound_ID& id, float pitch) {
    const int index = FindGeneralSlot(id);
    if (index >= 0) {
        SS::SetSoundPitch(m_pxSlots[index].m_iHandle, pitch);
    }
}

void KX_ClientActor_Sounds::StopGeneralSound(const Tavik_Sound_ID& id) {
    const int index = FindGeneralSlot(id);
    if (index >= 0) {
        // Freeing destroys the sound at once, and this is the direct way to end a loop, which
        // Update does not release.
        FreeSlot(m_pxSlots[index]);
    }
}

// ---- Voice and scrambled slots --------------------------------------------------------------------------------

void KX_ClientActor_Sounds::PlayInVoiceSlot(SoundData& slot, Tavik_Sound_ID id, float outerRadius) {
    // The handle is overwritten without a check, so callers free the slot first. If creation fails
    // the handle is -1 and the slot simply reads as empty.
    slot.m_iHandle = SS::Create3dSound(id, &m_xPosition, outerRadius, -1.0f);
    slot.m_ucFlags = 0;
    if (slot.m_iHandle != -1) {
        SS::PlaySound(slot.m_iHandle, false);
    }
}

void KX_ClientActor_Sounds::PlayHurtSound(float outerRadius) {
    // Being scrambled, or still voicing the last hurt or the death, drowns a new hurt.
    if (!m_xScrambled.IsEmpty()) {
        return;
    }
    if (!m_xVoice.IsEmpty()) {
        if (SS::SoundIsPlaying(m_xVoice.m_iHandle)) {
            return;
        }
        // The last voice has ended but Update has not yet cleared it; its handle is released
        // before the slot is reused.
        FreeSlot(m_xVoice);
    }
    PlayInVoiceSlot(m_xVoice, GetHurtSID(), outerRadius);
}

void KX_ClientActor_Sounds::PlayDeathSound(KX_WEAPON_ID weapon, bool headHit, float outerRadius) {
    // Death cuts off a hurt cry or scrambled sound instead of waiting for it. Its own sound then
    // sits in the voice slot, which is what makes PlayHurtSound refuse while it plays.
    FreeSlot(m_xVoice);
    FreeSlot(m_xScrambled);
    PlayInVoiceSlot(m_xVoice, GetDeathSID(weapon, headHit), outerRadius);
}

void KX_ClientActor_Sounds::PlayScrambledSound() {
    // The scrambled sound silences the voice, and while its slot is filled PlayHurtSound stays
    // quiet.
    FreeSlot(m_xVoice);
    // Callers only ask while the slot is empty; freeing it anyway keeps a stray call from leaking a handle.
    FreeSlot(m_xScrambled);
    PlayInVoiceSlot(m_xScrambled, GetScrambledSID(), -1.0f);
}

void KX_ClientActor_Sounds::StopScrambledSound() { FreeSlot(m_xScrambled); }

// ---- Animation events and hit reactions -----------------------------------------------------------------------

void KX_ClientActor_Sounds::PlaySoundsForAnimFlags(int eventBits, short material, bool onFloor) {
    const uint32_t bits = static_cast<uint32_t>(eventBits);
    // The bits are tested one by one rather than as alternatives, so a single call can start
    // several sounds.
    if ((bits & kEventFootstepFirst) != 0) {
        PlayFootstepSound(material);
    }
    // With both footstep bits set, the second step restarts the first if both get the same sound
    // id, because GetFreeIndex reuses that id's slot.
    if ((bits & kEventFootstepSecond) != 0) {
        PlayFootstepSound(material);
    }
    // The body's contact noises are consumed off the floor too, but only sound on it.
    if ((bits & kEventBodyFall) != 0 && onFloor) {
        PlayBodyFallSound();
    }
    if ((bits & kEventFloorScuff) != 0 && onFloor) {
        PlayFloorScuffSound();
    }
    if ((bits & kEventMovementJangle) != 0 && onFloor) {
        PlayMovementJangleSound();
    }
    if ((bits & kEventGruntJump) != 0) {
        PlayGruntJumpSound();
    }
    if ((bits & kEventGruntLand) != 0) {
        PlayGruntLandSound();
    }
}

void KX_ClientActor_Sounds::PlaySoundsForAnimFlags(const KX_AnimFlag& current, const KX_AnimFlag& previous) {
    if (!m_bSlotsUsable) {
        return;
    }
    // A burst of hits keeps the flags raised: only the rising edge sounds.
    const bool hitNow = (current.GetWord(kHitReactionWord) & kHitReactionMask) != 0;
    const bool hitBefore = (previous.GetWord(kHitReactionWord) & kHitReactionMask) != 0;
    // The eight flags are judged together. Going from none to flag 27 plays the head sound, but
    // going from flag 21 to 21 and 27 plays nothing, because a hit was already showing.
    if (hitNow && !hitBefore) {
        PlayBulletHitSound(current.CheckFlag(kAnimFlagHeadHit));
    }
}

// ---- The base set's choices -----------------------------------------------------------------------------------

// Id 0 is in no bank, so the base set's voice sounds are silent.
Tavik_Sound_ID KX_ClientActor_Sounds::GetHurtSID() { return 0; }

Tavik_Sound_ID KX_ClientActor_Sounds::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) { return 0; }

Tavik_Sound_ID KX_ClientActor_Sounds::GetScrambledSID() { return 0; }

void KX_ClientActor_Sounds::PlayFootstepSound(short material) {
    const Tavik_Sound_ID id = static_cast<Tavik_Sound_ID>(KX_Material_System::GetFootStepSoundFromMaterialID(material));
    // Varies the pitch from step to step around 1.0: a fraction of 0 gives 0.9 and 0.5 gives 1.0.
    const float pitch = 0.9f + 0.2f * DrawFraction();
    PlayGeneralSound(id, 1.0f, false, pitch);
}

// Body falls, scuffs and jangles make no noise in the base set, although their event bits still
// lead to these calls.
void KX_ClientActor_Sounds::PlayBodyFallSound() {}

void KX_ClientActor_Sounds::PlayFloorScuffSound() {}

void KX_ClientActor_Sounds::PlayMovementJangleSound() {}

// Picks one of four consecutive ids, from kGruntJumpSID up to kGruntJumpSID + 3.
void KX_ClientActor_Sounds::PlayGruntJumpSound() { PlayGeneralSound(kGruntJumpSID + DrawBelow(4), 1.0f, false, 1.0f); }

void KX_ClientActor_Sounds::PlayGruntLandSound() { PlayGeneralSound(kGruntLandSID + DrawBelow(4), 1.0f, false, 1.0f); }

void KX_ClientActor_Sounds::PlayBulletHitSound(bool headHit) {
    // A new hit cuts off the last one. Having its own slot, it never takes a general slot from
    // another sound.
    FreeSlot(m_xImpact);
    // A head hit draws from two consecutive ids, a body hit from four.
    const Tavik_Sound_ID id = headHit ? kBulletHitHeadSID + DrawBelow(2) : kBulletHitBodySID + DrawBelow(4);
    if (CreateSound2DInSlot(m_xImpact, id)) {
        // Played at half volume, set before the start; if creation failed the slot is empty and
        // nothing is played.
        SS::SetSoundVolume(m_xImpact.m_iHandle, 0.5f);
        SS::PlaySound(m_xImpact.m_iHandle, false);
    }
}
