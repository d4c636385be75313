/*
 * Builds an NPC's behaviour and action objects inside buffers allocated once, so that swapping
 * them costs no heap work. Two static tables, indexed by id, hold a factory, a size and a name for
 * each registered class, and every change to a table recomputes the largest sizes. An instance
 * copies those sizes when it is constructed and allocates its buffers from them, so registration
 * has to come before construction. Creating looks the id up and runs its factory on the slot's
 * buffer. Destroying runs the destructor alone and leaves the buffer ready for the next object.
 */
#include "game/ai/KX_AI_Placement_New_Support.h"

#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/ai/goals/KX_AI_LTG_Creature.h"
#include "game/ai/goals/KX_AI_LTG_Divuro.h"
#include "game/ai/goals/KX_AI_LTG_DodezaTurret.h"
#include "game/ai/goals/KX_AI_LTG_Duzarer.h"
#include "game/ai/goals/KX_AI_LTG_EliteSkirmer.h"
#include "game/ai/goals/KX_AI_LTG_ArmouredAttack.h"
#include "game/ai/goals/KX_AI_LTG_Emp.h"
#include "game/ai/goals/KX_AI_LTG_Sniper.h"
#include "game/ai/goals/KX_AI_LTG_Zovadazman.h"
#include "game/ai/goals/KX_AI_LTG_Mortarman.h"
#include "game/ai/goals/KX_AI_LTG_Emplacementman.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"
#include "game/ai/goals/KX_AI_LTG_LivingGI.h"
#include "game/ai/goals/KX_AI_LTG_Sergeant.h"
#include "game/ai/goals/KX_AI_LTG_Shotgunman.h"

#include <cstring>

bool KX_AI_Placement_New_Support::s_bInitialised = false;
uint32_t KX_AI_Placement_New_Support::s_uMaxBehaviourSize = 0;
uint32_t KX_AI_Placement_New_Support::s_uMaxActionSize = 0;
char KX_AI_Placement_New_Support::g_szLargestBehaviour[128] = {};
char KX_AI_Placement_New_Support::g_szLargestAction[128] = {};
// Indexed directly by id. An all-zero entry has a null pfnCreate, which is how the code below
// recognises an id without a class.
KX_AI_Placement_New_Support::BehaviourClass KX_AI_Placement_New_Support::s_axBehaviourClasses[kNumBehaviourIds] = {};
KX_AI_Placement_New_Support::ActionClass KX_AI_Placement_New_Support::s_axActionClasses[kNumActionIds] = {};

namespace {
// Keeps at most 127 characters and treats a null name as empty. strncpy writes no terminator when
// the source fills the space, hence the explicit one.
void CopyName(char (&destination)[128], const char* name) {
    std::strncpy(destination, name != nullptr ? name : "", sizeof destination - 1);
    destination[sizeof destination - 1] = '\0';
}

// Every buffer's first word starts cleared, so a slot's buffer never holds a stale vtable by chance.
unsigned char* AllocateBuffer(uint32_t size) {
    // The size is 0 while no class of that kind is registered. The null buffer then makes the
    // create call leave its slot empty.
    if (size == 0) {
        return nullptr;
    }
    unsigned char* const buffer = new (std::nothrow) unsigned char[size];
    if (buffer != nullptr) {
        // A buffer shorter than 4 bytes is cleared only to its own length, so the fill stays
        // inside it.
        std::memset(buffer, 0, size < 4 ? size : 4);
    }
    return buffer;
}
}  // namespace

// Starts again from zero instead of only raising the maxima, so unregistering the largest class
// brings the size down. Among classes of equal size the lowest id gives the name.
void KX_AI_Placement_New_Support::RecomputeSizes() {
    s_uMaxBehaviourSize = 0;
    s_uMaxActionSize = 0;
    g_szLargestBehaviour[0] = '\0';
    g_szLargestAction[0] = '\0';
    for (const BehaviourClass& behaviourClass : s_axBehaviourClasses) {
        if (behaviourClass.pfnCreate != nullptr && behaviourClass.uSize > s_uMaxBehaviourSize) {
            s_uMaxBehaviourSize = behaviourClass.uSize;
            CopyName(g_szLargestBehaviour, behaviourClass.szName);
        }
    }
    for (const ActionClass& actionClass : s_axActionClasses) {
        if (actionClass.pfnCreate != nullptr && actionClass.uSize > s_uMaxActionSize) {
            s_uMaxActionSize = actionClass.uSize;
            CopyName(g_szLargestAction, actionClass.szName);
        }
    }
}

void KX_AI_Placement_New_Support::Initialise() {
    if (s_bInitialised) {
        return;
    }
    // Set before the registrations, so a call made from within one of them returns at once.
    s_bInitialised = true;
    KX_AI_Action::RegisterClasses();
    KX_AI_Behaviour_Shared::RegisterClasses();
    KX_AI_Behaviour_Scripted::RegisterClasses();
    KX_AI_LTG_Infantryman::RegisterClasses();
    KX_AI_LTG_Sergeant::RegisterClasses();
    KX_AI_LTG_Shotgunman::RegisterClasses();
    KX_AI_LTG_EliteSkirmer::RegisterClasses();
    KX_AI_LTG_Emp::RegisterClasses();
    KX_AI_LTG_Sniper::RegisterClasses();
    KX_AI_LTG_Zovadazman::RegisterClasses();
    KX_AI_LTG_DodezaTurret::RegisterClasses();
    KX_AI_LTG_DodezaGI::RegisterClasses();
    KX_AI_LTG_ArmouredAttack::RegisterClasses();
    KX_AI_LTG_Mortarman::RegisterClasses();
    KX_AI_LTG_Emplacementman::RegisterClasses();
    KX_AI_LTG_Creature::RegisterClasses();
    KX_AI_LTG_Duzarer::RegisterClasses();
    KX_AI_LTG_Divuro::RegisterClasses();
    RecomputeSizes();
}

void KX_AI_Placement_New_Support::RegisterBehaviour(KX_AI_BEHAVIOUR_ID id, const BehaviourClass& behaviourClass) {
    // The id indexes the table directly, so this test is what keeps the write inside it.
    if (id < KX_AI_BEHAVIOUR_FIRST || id > KX_AI_BEHAVIOUR_LAST) {
        return;
    }
    s_axBehaviourClasses[id] = behaviourClass;
    RecomputeSizes();
}

void KX_AI_Placement_New_Support::RegisterAction(KX_AI_ACTION_ID id, const ActionClass& actionClass) {
    if (id < 0 || id > KX_AI_ACTION_LAST) {
        return;
    }
    s_axActionClasses[id] = actionClass;
    RecomputeSizes();
}

// Overwrites the entry with a null factory through the normal registration path, which also
// recomputes the sizes.
void KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_ID id) {
    RegisterBehaviour(id, BehaviourClass{nullptr, 0, nullptr});
}

void KX_AI_Placement_New_Support::UnregisterAction(KX_AI_ACTION_ID id) {
    RegisterAction(id, ActionClass{nullptr, 0, nullptr});
}

// The sizes are copied into the object because the static maxima may grow later, while these
// buffers keep the length they were allocated with.
KX_AI_Placement_New_Support::KX_AI_Placement_New_Support()
    : m_uBehaviourBufferSize(s_uMaxBehaviourSize), m_uActionBufferSize(s_uMaxActionSize) {
    for (uint32_t slot = 0; slot < kNumSlots; ++slot) {
        m_apucBehaviourBuffers[slot] = AllocateBuffer(m_uBehaviourBufferSize);
        m_apucActionBuffers[slot] = AllocateBuffer(m_uActionBufferSize);
    }
}

// Frees raw bytes and runs no destructor of an object still living in them. The owner must empty
// its slots first, as ~KX_AI_System does with EmptyAllSlots.
KX_AI_Placement_New_Support::~KX_AI_Placement_New_Support() {
    for (uint32_t slot = 0; slot < kNumSlots; ++slot) {
        delete[] m_apucBehaviourBuffers[slot];
        delete[] m_apucActionBuffers[slot];
    }
}

// The previous occupant of buffer n must already be destroyed, because the new object is
// constructed over the same bytes. *slot is nulled before the checks, so every refusal leaves it
// null.
void KX_AI_Placement_New_Support::CreateBehaviourInPlace(KX_AI_Behaviour** slot, KX_AI_BEHAVIOUR_ID id,
                                                         KX_AI_Slot_Descriptor n, KX_AI_System* owner,
                                                         void* parameter) {
    if (slot == nullptr) {
        return;
    }
    *slot = nullptr;
    if (id < KX_AI_BEHAVIOUR_FIRST || id > KX_AI_BEHAVIOUR_LAST || n < 0 || n >= static_cast<int32_t>(kNumSlots)) {
        return;
    }
    const BehaviourClass& behaviourClass = s_axBehaviourClasses[id];
    unsigned char* const buffer = m_apucBehaviourBuffers[n];
    // The size is compared with this object's own buffers: if they were made at 80 bytes and a
    // 96-byte class was registered afterwards, the class is refused here.
    if (behaviourClass.pfnCreate == nullptr || buffer == nullptr || behaviourClass.uSize > m_uBehaviourBufferSize) {
        return;
    }
    *slot = behaviourClass.pfnCreate(buffer, owner, parameter);
}

void KX_AI_Placement_New_Support::DestroyBehaviour(KX_AI_Behaviour** slot) {
    if (slot == nullptr || *slot == nullptr) {
        return;
    }
    // The slot is emptied before the destructor runs, so code reached from the destructor finds no
    // half-destroyed object there and a second destroy does nothing.
    KX_AI_Behaviour* const behaviour = *slot;
    *slot = nullptr;
    behaviour->~KX_AI_Behaviour();
}

void KX_AI_Placement_New_Support::CreateActionInPlace(KX_AI_Action** slot, KX_AI_ACTION_ID id,
                                                      KX_AI_Slot_Descriptor n, KX_AI_System* owner, void* parameter) {
    if (slot == nullptr) {
        return;
    }
    *slot = nullptr;
    // Action ids start at 0, while behaviour ids are checked against KX_AI_BEHAVIOUR_FIRST.
    if (id < 0 || id > KX_AI_ACTION_LAST || n < 0 || n >= static_cast<int32_t>(kNumSlots)) {
        return;
    }
    const ActionClass& actionClass = s_axActionClasses[id];
    unsigned char* const buffer = m_apucActionBuffers[n];
    if (actionClass.pfnCreate == nullptr || buffer == nullptr || actionClass.uSize > m_uActionBufferSize) {
        return;
    }
    *slot = actionClass.pfnCreate(buffer, owner, parameter);
}

void KX_AI_Placement_New_Support::DestroyAction(KX_AI_Action** slot) {
    if (slot == nullptr || *slot == nullptr) {
        return;
    }
    KX_AI_Action* const action = *slot;
    *slot = nullptr;
    action->~KX_AI_Action();
}
