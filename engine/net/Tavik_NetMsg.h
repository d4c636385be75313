// The description of one kind of replicated update message: the fields of its data record, each
// with a type, a width, an offset and a change rule. With it the update packages send only the fields
// that changed, each in a compact encoding, and the receiver rebuilds the full record. A descriptor
// serves one (message id, classification) pair, or every classification of its id when its
// classification is 0. Descriptors also hold the per-entity state of both ends: the sender's master
// instances and the receiver's slave instances.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/net/Tavik_NetMsg_Field.h"

class Tavik_BitUnpacker;
class Tavik_NetMsg_MasterInstance;
class Tavik_NetMsg_SlaveInstance;

// A small chained hash of records keyed by a 32-bit number; records link through m_pxNextInList.
template <typename T, uint32_t BUCKETS>
class Tavik_NetMsg_HashedList {
public:
    void Add(T* pxItem) {
        T*& pxHead = m_apxBuckets[pxItem->GetKey() % BUCKETS];
        pxItem->m_pxNextInList = pxHead;
        pxHead = pxItem;
    }
    T* Find(uint32_t uKey) const {
        for (T* pxItem = m_apxBuckets[uKey % BUCKETS]; pxItem != nullptr; pxItem = pxItem->m_pxNextInList) {
            if (pxItem->GetKey() == uKey) {
                return pxItem;
            }
        }
        return nullptr;
    }
    // Unlinks the record; false when it was not in the list.
    bool Remove(T* pxItem) {
        for (T** ppxLink = &m_apxBuckets[pxItem->GetKey() % BUCKETS]; *ppxLink != nullptr;
             ppxLink = &(*ppxLink)->m_pxNextInList) {
            if (*ppxLink == pxItem) {
                *ppxLink = pxItem->m_pxNextInList;
                pxItem->m_pxNextInList = nullptr;
                return true;
            }
        }
        return false;
    }
    // Unlinks and returns any record, or null when the list is empty.
    T* PopAny() {
        for (T*& pxHead : m_apxBuckets) {
            if (pxHead != nullptr) {
                T* pxItem = pxHead;
                pxHead = pxItem->m_pxNextInList;
                pxItem->m_pxNextInList = nullptr;
                return pxItem;
            }
        }
        return nullptr;
    }
    template <typename Visitor>
    void ForEach(Visitor&& xVisit) const {
        for (T* pxHead : m_apxBuckets) {
            for (T* pxItem = pxHead; pxItem != nullptr;) {
                T* pxNext = pxItem->m_pxNextInList;
                xVisit(pxItem);
                pxItem = pxNext;
            }
        }
    }

private:
    T* m_apxBuckets[BUCKETS] = {};
};

class Tavik_NetMsg {
public:
    // Field ids 30 and 31 mark the end of a field list and a full list on the wire.
    static constexpr uint32_t MAX_FIELDS = 30;

    // Allocates room for ucMaxFields fields and files the descriptor in s_xNetMsgList. Made with new
    // by the registration hooks; destroyed by Tavik_NetMsg_System::Reset.
    Tavik_NetMsg(uint16_t usID, uint16_t usClassification, uint8_t ucMaxFields, uint8_t ucDataSize);
    // Frees every instance with its buffers and the field array, and leaves s_xNetMsgList.
    ~Tavik_NetMsg();
    Tavik_NetMsg(const Tavik_NetMsg&) = delete;
    Tavik_NetMsg& operator=(const Tavik_NetMsg&) = delete;

    // Appends ucCount consecutive fields of one type, the first at ucOffset and each following one
    // uDataBits / 8 bytes further on. The threshold is held squared for vectors and compressed
    // positions. The name is not kept. A field that would pass the descriptor's room (or 30 fields),
    // or lie outside the data record, is refused: the call returns false and registers no field of
    // the request.
    bool RegisterField(const char* pszName, uint8_t ucType, uint8_t ucOffset, uint32_t uDataBits, uint8_t ucCount,
                       uint8_t ucThresholdType, float fThreshold);
    // The same with an explicit wire width (integers of a packed width, bit fields) and threshold 0.
    bool RegisterIntFieldBits(const char* pszName, uint8_t ucType, uint8_t ucOffset, uint32_t uDataBits,
                              uint32_t uPackedBits, uint8_t ucCount, uint8_t ucThresholdType);
    // A float quantised to uPackedBits over [fMinimum, fMaximum].
    bool RegisterFloatFieldBits(const char* pszName, uint8_t ucType, uint8_t ucOffset, uint32_t uDataBits,
                                uint32_t uPackedBits, float fMinimum, float fMaximum, uint8_t ucCount,
                                uint8_t ucThresholdType, float fThreshold);
    void EndRegistration() { m_bRegistrationEnded = true; }

    // Reads the field list of one update entry into the record: 5-bit field ids, each followed by its
    // value, ended by id 30; id 31 means every field follows in order. Then the previous-idle bit.
    // Returns the number of field ids read. bMalformed is set when the list is not well formed: a
    // field id at or past the field count, or a list cut short by the end of the package. bRefused is
    // set when a value read is not finite: the list is read to its end all the same, so that the entries
    // behind it are read from their own bits, but the record then holds a value no one may take.
    uint32_t UnpackToInstance(uint8_t* pucRecord, bool& bPreviousIdle, Tavik_BitUnpacker& xUnpacker,
                              bool& bMalformed, bool& bRefused) const;

    // Whether every value of a record can travel exactly (GUID fields below 2^24).
    bool CanPackRecord(const uint8_t* pucRecord) const;

    uint16_t GetID() const { return m_usID; }
    uint16_t GetClassification() const { return m_usClassification; }
    uint8_t GetDataSize() const { return m_ucDataSize; }
    uint8_t GetNumFields() const { return m_ucNumFields; }
    uint8_t GetMaxFields() const { return m_ucMaxFields; }
    bool IsRegistrationEnded() const { return m_bRegistrationEnded; }
    const Tavik_NetMsg_Field& GetField(uint32_t uFieldID) const { return m_axFields[uFieldID]; }

    // Per-entity state of the two ends.
    Tavik_NetMsg_MasterInstance* FindMasterInstance(uint32_t uGuid) const;
    void AddMasterInstance(Tavik_NetMsg_MasterInstance* pxInstance);
    Tavik_NetMsg_SlaveInstance* FindSlaveInstance(uint32_t uGuid) const;
    void AddSlaveInstance(Tavik_NetMsg_SlaveInstance* pxInstance);
    // Removes and frees the master and slave instances of a GUID.
    void DestroyInstances(uint32_t uGuid);

    // The descriptor for (id, classification), else the one for (id, 0); null when neither exists.
    static Tavik_NetMsg* Find(uint16_t usID, uint16_t usClassification);
    // Destroys every descriptor with all its instances.
    static void DestroyAll();
    static uint32_t MakeKey(uint16_t usID, uint16_t usClassification) {
        return static_cast<uint32_t>(usID) * 65536u + usClassification;
    }

    uint32_t GetKey() const { return MakeKey(m_usID, m_usClassification); }
    Tavik_NetMsg* m_pxNextInList = nullptr;

    static Tavik_NetMsg_HashedList<Tavik_NetMsg, 4> s_xNetMsgList;

private:
    bool AppendFields(uint8_t ucType, uint8_t ucOffset, uint32_t uDataBits, uint32_t uPackedBits, uint8_t ucCount,
                      uint8_t ucThresholdType, float fThreshold, float fMinimum, float fMaximum);

    uint16_t m_usID;
    uint16_t m_usClassification;
    Tavik_NetMsg_Field* m_axFields = nullptr;
    uint8_t m_ucMaxFields = 0;
    uint8_t m_ucDataSize;
    uint8_t m_ucNumFields = 0;
    bool m_bRegistrationEnded = false;
    Tavik_NetMsg_HashedList<Tavik_NetMsg_MasterInstance, 16> m_xMasterInstances;
    Tavik_NetMsg_HashedList<Tavik_NetMsg_SlaveInstance, 16> m_xSlaveInstances;
};
