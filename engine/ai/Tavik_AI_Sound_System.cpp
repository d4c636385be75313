/*
 * Keeps a singly linked list of noise records in memory drawn from a pool. TriggerSoundForAI
 * stamps a record with the local scaled time and pushes it at the head; Update compares that stamp
 * with the same clock. Expiry, removal and clearing all go through one helper that unlinks and
 * releases a record.
 */
#include "engine/ai/Tavik_AI_Sound_System.h"

#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ResizingMempool.h"

Tavik_AI_SoundForAI* Tavik_AI_Sound_System::m_pxFirstSound = nullptr;
Tavik_ResizingMempool* Tavik_AI_Sound_System::m_pxSoundMempool = nullptr;

namespace {

// Unlinks the record behind the link and gives it back to the pool.
void FreeLinkedSound(Tavik_AI_SoundForAI** link) {
    // The link is the pointer that leads to the record, either the list head or a predecessor's
    // m_pxNext, so both cases unlink alike. Afterwards it already leads to the next record.
    Tavik_AI_SoundForAI* const sound = *link;
    *link = sound->m_pxNext;
    sound->~Tavik_AI_SoundForAI();
    if (Tavik_AI_Sound_System::m_pxSoundMempool != nullptr) {
        Tavik_AI_Sound_System::m_pxSoundMempool->Release(sound);
    }
}

void RemoveAllSounds() {
    while (Tavik_AI_Sound_System::m_pxFirstSound != nullptr) {
        FreeLinkedSound(&Tavik_AI_Sound_System::m_pxFirstSound);
    }
}

}  // namespace

void Tavik_AI_Sound_System::Initialise() {
    RemoveAllSounds();
    // A repeated call keeps the existing pool. If the allocation fails the pointer stays null and
    // later triggers do nothing.
    if (m_pxSoundMempool == nullptr) {
        m_pxSoundMempool = new (std::nothrow) Tavik_ResizingMempool(kRecordsPerBlock, sizeof(Tavik_AI_SoundForAI));
    }
}

void Tavik_AI_Sound_System::Shutdown() {
    // The records live in the pool's memory, so they must be released before the pool is deleted.
    RemoveAllSounds();
    delete m_pxSoundMempool;
    m_pxSoundMempool = nullptr;
}

void Tavik_AI_Sound_System::Reset() { RemoveAllSounds(); }

void Tavik_AI_Sound_System::Update() {
    const float now = Tavik_Timers::s_fLocalScaledTime;
    Tavik_AI_SoundForAI** link = &m_pxFirstSound;
    while (*link != nullptr) {
        // Strictly greater: a noise triggered at 10 with lifetime 2 is still listed at 12 and goes
        // at the first update after that.
        if (now - (*link)->m_fTriggerTime > (*link)->m_fLifetime) {
            // The link stays put here, because stepping on would skip the record that has just
            // moved up.
            FreeLinkedSound(link);
        } else {
            link = &(*link)->m_pxNext;
        }
    }
}

void Tavik_AI_Sound_System::TriggerSoundForAI(const Tavik_Vector_3& position, float radius, unsigned source,
                                              Tavik_Sound_ID sound, Tavik_AI_Sound_Type kind, bool flag,
                                              float lifetime) {
    if (m_pxSoundMempool == nullptr) {
        return;
    }
    void* const memory = m_pxSoundMempool->Allocate();
    if (memory == nullptr) {
        return;
    }
    Tavik_AI_SoundForAI* const record = new (memory) Tavik_AI_SoundForAI;
    record->m_xPosition = position;
    record->m_fRadius = radius;
    record->m_uSource = source;
    record->m_uSound = sound;
    record->m_eType = kind;
    record->m_ucFlag = flag ? 1 : 0;
    record->m_fLifetime = lifetime;
    record->m_fTriggerTime = Tavik_Timers::s_fLocalScaledTime;
    record->m_pxNext = m_pxFirstSound;
    m_pxFirstSound = record;
}

void Tavik_AI_Sound_System::RemoveSound(Tavik_AI_SoundForAI* sound) {
    if (sound == nullptr) {
        return;
    }
    // Only a listed record goes back to the pool, so a stale or foreign pointer cannot be freed twice.
    for (Tavik_AI_SoundForAI** link = &m_pxFirstSound; *link != nullptr; link = &(*link)->m_pxNext) {
        // The pointer is only compared, not dereferenced, until it is found in the list.
        if (*link == sound) {
            FreeLinkedSound(link);
            return;
        }
    }
}
