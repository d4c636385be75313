// What the companions share when they walk about as NPCs: they idle until a level script orders them,
// remember the last order that was not a dialogue (a copy of its message, owned here) so that it can
// start again once a dialogue has been delivered, and keep the scripting flags. The kinds decide what an
// order and an update do; their save part is written and read here.
#pragma once

#include "game/ai/goals/KX_AI_LongTermGoal.h"

struct Tavik_Message;

class KX_AI_LTG_LivingGI : public KX_AI_LongTermGoal {
public:
    // Save part flags.
    static constexpr uint32_t SAVE_BEING_SCRIPTED = 0x80000000u;
    static constexpr uint32_t SAVE_STOP_SCRIPTING_ON_COMBAT = 0x40000000u;
    // The save part after the base goal's word: version, remembered id, flags, message id and size.
    static constexpr uint32_t kPartBytes = 20;

    KX_AI_LTG_LivingGI(KX_AI_System* owner, KX_AI_LTG_TYPE type) : KX_AI_LongTermGoal(owner, type) {}
    ~KX_AI_LTG_LivingGI() override;

    void SetIsBeingScripted(bool scripted) override { m_bBeingScripted = scripted; }
    bool GetIsBeingScripted() const override { return m_bBeingScripted; }
    void SetStopScriptingOnCombat(bool stop) override { m_bStopScriptingOnCombat = stop; }
    bool GetStopScriptingOnCombat() const override { return m_bStopScriptingOnCombat; }

    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The base goal's word, then (from its version 3 on) the kind's part; a later kind version is read
    // for the fields the kind knows. A remembered id that names no movement or fighting order, or a
    // message longer than what is left, fails the read.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    uint32_t GetChunkBufferSize() override;

    KX_AI_BEHAVIOUR_ID GetRememberedBehaviour() const { return m_eRememberedBehaviour; }
    const Tavik_Message* GetRememberedMessage() const { return m_pxRememberedMessage; }

protected:
    // The version the kind writes and its flags word (the two scripting bits are added here).
    virtual uint32_t SaveVersion() const = 0;
    virtual uint32_t KindFlags() const = 0;
    // Takes the kind's flags as the version lays them out; false refuses the read.
    virtual bool RestoreKindFlags(uint32_t version, uint32_t flags) = 0;

    // The order is remembered as a copy of its message (not sharing its data).
    void RememberOrder(KX_AI_BEHAVIOUR_ID id, const Tavik_Message* message);
    // Empties the slots and starts the remembered order again, when there is one.
    void ResumeRememberedOrder();
    // Empties the slots and starts the order.
    void StartOrder(KX_AI_BEHAVIOUR_ID id, Tavik_Message* message);
    // The behaviour in slot 0 exists and has finished.
    bool SlotZeroFinished() const;

    bool m_bBeingScripted = false;
    bool m_bStopScriptingOnCombat = false;
    KX_AI_BEHAVIOUR_ID m_eRememberedBehaviour = KX_AI_BEHAVIOUR_NONE;
    Tavik_Message* m_pxRememberedMessage = nullptr;
};

// Dodeza walking about: a dialogue order interrupts his scripted order, which starts again from its
// copy when the dialogue is over.
class KX_AI_LTG_DodezaGI : public KX_AI_LTG_LivingGI {
public:
    static constexpr uint32_t SAVE_DIALOGUE_RUNNING = 0x20000000u;

    explicit KX_AI_LTG_DodezaGI(KX_AI_System* owner) : KX_AI_LTG_DodezaGI(owner, KX_AI_LTG_DODEZA_GI) {}

    // Registers goal types 2, 3 and 19 and the top-up behaviour.
    static void RegisterClasses();

    bool Update() override;
    void ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) override;

    bool IsDialogueRunning() const { return m_bDialogueRunning; }

protected:
    KX_AI_LTG_DodezaGI(KX_AI_System* owner, KX_AI_LTG_TYPE type) : KX_AI_LTG_LivingGI(owner, type) {}
    uint32_t SaveVersion() const override { return 0; }
    uint32_t KindFlags() const override { return m_bDialogueRunning ? SAVE_DIALOGUE_RUNNING : 0u; }
    bool RestoreKindFlags(uint32_t version, uint32_t flags) override;

    bool m_bDialogueRunning = false;
};

// Zoru walking about: the same as Dodeza under his own goal type.
class KX_AI_LTG_ZoruGI : public KX_AI_LTG_DodezaGI {
public:
    explicit KX_AI_LTG_ZoruGI(KX_AI_System* owner) : KX_AI_LTG_DodezaGI(owner, KX_AI_LTG_ZORU_GI) {}
};

// Dazidi walking about: between scripted orders he walks over to the local player and tops up his
// health packs, ammunition and frag grenades when the player runs short. An order that comes during a
// top-up waits for its end; a dialogue interrupts it.
class KX_AI_LTG_DazidiGI : public KX_AI_LTG_LivingGI {
public:
    static constexpr uint32_t FLAG_TOP_UP_RUNNING = 0x80000000u;
    static constexpr uint32_t FLAG_DIALOGUE_RUNNING = 0x40000000u;
    static constexpr uint32_t FLAG_TOP_UP_ENABLED = 0x20000000u;
    static constexpr uint32_t SAVE_TOP_UP_RUNNING = 0x20000000u;
    static constexpr uint32_t SAVE_DIALOGUE_RUNNING = 0x10000000u;
    static constexpr uint32_t SAVE_TOP_UP_ENABLED = 0x08000000u;
    static constexpr float kRetryTime = 5.0f;

    explicit KX_AI_LTG_DazidiGI(KX_AI_System* owner) : KX_AI_LTG_LivingGI(owner, KX_AI_LTG_DAZIDI_GI) {}

    bool Update() override;
    void ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) override;

    uint32_t GetFlags() const { return m_uFlags; }
    void SetTopUpEnabled(bool enabled);
    float GetTopUpTimer() const { return m_fTopUpTimer; }
    // What the companion-inventory message says: the player's inventory is full.
    void SetInventoryFull(bool full) { m_bInventoryFull = full; }
    bool IsInventoryFull() const { return m_bInventoryFull; }

protected:
    uint32_t SaveVersion() const override { return 1; }
    uint32_t KindFlags() const override;
    bool RestoreKindFlags(uint32_t version, uint32_t flags) override;

private:
    void EndTopUp(float retryTime);

    uint32_t m_uFlags = FLAG_TOP_UP_ENABLED;
    float m_fTopUpTimer = 0.0f;
    bool m_bInventoryFull = false;
};
