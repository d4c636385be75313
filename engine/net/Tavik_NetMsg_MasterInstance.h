// The sending side's state of one entity for one descriptor: the record as the entity last offered
// it, the record as last sent, per-field repeat counters, the heartbeat of full updates and, with
// level of detail, a counter per package slot.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_NetMsg;

class Tavik_NetMsg_MasterInstance {
public:
    // A change is sent in the update where it happens and in this many following ones.
    static constexpr int8_t REPEATS_AFTER_CHANGE = 3;

    // Both records start as copies of the message data; the first update is always full. Instances
    // made in bursts have their later full updates spread over phases 100 ms apart. IsValid() is false
    // when the heap had no room.
    Tavik_NetMsg_MasterInstance(uint32_t uGuid, Tavik_NetMsg* pxNetMsg, float fHeartbeatSeconds, const uint8_t* pucData);
    ~Tavik_NetMsg_MasterInstance();
    Tavik_NetMsg_MasterInstance(const Tavik_NetMsg_MasterInstance&) = delete;
    Tavik_NetMsg_MasterInstance& operator=(const Tavik_NetMsg_MasterInstance&) = delete;

    // Writes this entity's entry for the pending message into the chosen package slots: every field
    // on the heartbeat, otherwise only those that changed (or are still repeating). Returns 0 when a
    // chosen package has no room (nothing is written; the message then travels the ordinary way),
    // else 1.
    uint32_t SendDataUpdate();
    // Runs one field's change test and appends its value when it is due (always when bAllFields).
    void DoFieldUpdate(uint32_t uFieldID, bool bAllFields);

    bool IsValid() const { return m_pucCurrent != nullptr; }
    uint32_t GetGuid() const { return m_uGuid; }
    Tavik_NetMsg* GetNetMsg() const { return m_pxNetMsg; }
    uint8_t* GetCurrentRecord() { return m_pucCurrent; }
    const uint8_t* GetLastSentRecord() const { return m_pucLastSent; }
    int8_t GetRepeatCounter(uint32_t uFieldID) const { return m_pcRepeatCounters[uFieldID]; }
    uint32_t GetNextFullUpdate() const { return m_uNextFullUpdate; }
    uint32_t GetHeartbeatPeriod() const { return m_uHeartbeatPeriod; }
    bool WasSentLastTime() const { return m_bSentLastTime; }

    uint32_t GetKey() const { return m_uGuid; }
    Tavik_NetMsg_MasterInstance* m_pxNextInList = nullptr;

private:
    // Fills the system's list of slots that receive this update (possibly none, with level of detail).
    void ChooseSlots(bool bFullUpdateDue);

    uint32_t m_uGuid;
    Tavik_NetMsg* m_pxNetMsg;
    uint8_t* m_pucCurrent = nullptr;
    uint8_t* m_pucLastSent = nullptr;
    int8_t* m_pcRepeatCounters = nullptr;
    uint8_t* m_pucLODCounters = nullptr;  // one per package slot, with level of detail only
    uint32_t m_uNumLODCounters = 0;
    uint32_t m_uNextFullUpdate = 0;   // milliseconds since start
    uint32_t m_uHeartbeatPeriod = 0;  // milliseconds
    bool m_bSentLastTime = true;
    void* m_pBlock = nullptr;  // one allocation holds the records and counters
};
