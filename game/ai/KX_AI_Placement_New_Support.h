// The six buffers of one AI in which its behaviours and actions are built in place, one per slot, each
// as large as the largest class of its kind, so that the constant creating and destroying of behaviours
// and actions never touches the heap. Classes are known to the factory by id through a table; an id
// with no class registered (yet) leaves its slot empty, as an unknown id does.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/ai/KX_AI_Action.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Placement_New_Support {
public:
    static constexpr uint32_t kNumSlots = 3;
    static constexpr uint32_t kNumBehaviourIds = KX_AI_BEHAVIOUR_LAST + 1;
    static constexpr uint32_t kNumActionIds = KX_AI_ACTION_LAST + 1;

    using BehaviourFactory = KX_AI_Behaviour* (*)(void* buffer, KX_AI_System* owner, void* parameter);
    using ActionFactory = KX_AI_Action* (*)(void* buffer, KX_AI_System* owner, void* parameter);

    struct BehaviourClass {
        BehaviourFactory pfnCreate;
        uint32_t uSize;
        const char* szName;
    };
    struct ActionClass {
        ActionFactory pfnCreate;
        uint32_t uSize;
        const char* szName;
    };

    // First call: sizes the buffers for the largest registered classes; later calls do nothing.
    static void Initialise();

    // Make the class of an id known to the factory (a class's own code registers it). An id outside
    // the table is ignored. Registration after Initialise grows the sizes of buffers made from then on.
    static void RegisterBehaviour(KX_AI_BEHAVIOUR_ID id, const BehaviourClass& behaviourClass);
    static void RegisterAction(KX_AI_ACTION_ID id, const ActionClass& actionClass);
    template <class T>
    static void RegisterBehaviour(KX_AI_BEHAVIOUR_ID id, const char* name) {
        RegisterBehaviour(id, BehaviourClass{&ConstructBehaviour<T>, static_cast<uint32_t>(sizeof(T)), name});
    }
    template <class T>
    static void RegisterAction(KX_AI_ACTION_ID id, const char* name) {
        RegisterAction(id, ActionClass{&ConstructAction<T>, static_cast<uint32_t>(sizeof(T)), name});
    }
    // Forgets an id (tests put the table back as they found it).
    static void UnregisterBehaviour(KX_AI_BEHAVIOUR_ID id);
    static void UnregisterAction(KX_AI_ACTION_ID id);

    // Allocates the six buffers at the current sizes (a buffer that cannot be had stays missing).
    KX_AI_Placement_New_Support();
    ~KX_AI_Placement_New_Support();

    KX_AI_Placement_New_Support(const KX_AI_Placement_New_Support&) = delete;
    KX_AI_Placement_New_Support& operator=(const KX_AI_Placement_New_Support&) = delete;

    // Builds the class of the id in behaviour buffer n and stores it in *slot; null for an id without
    // a class, a slot number outside 0-2, a missing buffer or a class too large for it.
    void CreateBehaviourInPlace(KX_AI_Behaviour** slot, KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor n,
                                KX_AI_System* owner, void* parameter);
    // Runs the destructor without freeing the buffer and empties the slot.
    static void DestroyBehaviour(KX_AI_Behaviour** slot);
    void CreateActionInPlace(KX_AI_Action** slot, KX_AI_ACTION_ID id, KX_AI_Slot_Descriptor n, KX_AI_System* owner,
                             void* parameter);
    static void DestroyAction(KX_AI_Action** slot);

    static bool s_bInitialised;
    static uint32_t s_uMaxBehaviourSize;
    static uint32_t s_uMaxActionSize;
    static char g_szLargestBehaviour[128];
    static char g_szLargestAction[128];

private:
    template <class T>
    static KX_AI_Behaviour* ConstructBehaviour(void* buffer, KX_AI_System* owner, void* parameter) {
        return new (buffer) T(owner, parameter);
    }
    template <class T>
    static KX_AI_Action* ConstructAction(void* buffer, KX_AI_System* owner, void* parameter) {
        return new (buffer) T(owner, parameter);
    }
    static void RecomputeSizes();

    static BehaviourClass s_axBehaviourClasses[kNumBehaviourIds];
    static ActionClass s_axActionClasses[kNumActionIds];

    unsigned char* m_apucBehaviourBuffers[kNumSlots] = {};
    unsigned char* m_apucActionBuffers[kNumSlots] = {};
    uint32_t m_uBehaviourBufferSize = 0;
    uint32_t m_uActionBufferSize = 0;
};
