// The server half of a usable object that takes its user's controls and camera while he holds it (every
// gun emplacement is one): who holds it (999 free), which NPC is on its way to it, the take-focus request
// (0x805C, from the object's client half to its own GUID) and the holder's part of the record and update.
// Messages addressed to the holder and offered to the object are declined so that they reach him.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"

class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_TakeFocusObject_ClientUpdate;

class KX_ServerEntity_TakeFocusObject : public KX_ServerEntity_UsableStaticObject {
public:
    static constexpr uint32_t kHolderNone = 999;
    // A stored holder at or above this was made at run time and is gone after a load.
    static constexpr uint32_t kFirstRunTimeGuid = 100000;
    static constexpr uint32_t kRecordVersion = 0;

    ~KX_ServerEntity_TakeFocusObject() override;

    static KX_ServerEntity_TakeFocusObject* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }

    uint32_t GetTakeFocusGuid() const { return m_uHolderGUID; }
    uint32_t GetPendingUserGuid() const { return m_uReserverGUID; }
    void SetPendingUserGuid(uint32_t guid) { m_uReserverGUID = guid; }

    // 999 frees it. Otherwise a live server actor becomes the holder (replacing any other); anything else
    // is refused and changes nothing.
    virtual bool TakeFocus(uint32_t userGuid);
    // Frees it when the user is the holder.
    virtual void ReturnFocus(uint32_t userGuid);
    // While held only the holder may use it; while free the usable object's rule.
    bool CanUse(uint32_t userGuid) const override;
    virtual void UpdateControllerAnims() {}

    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;

    // ---- Record: version 0 and the holder, then the usable static object's ----------------------------
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer;

    // 84 of 72 bytes: the usable static object's update and the holder.
    void MakeClientUpdateMessage() override;
    void FillClientUpdate(KX_Msg_TakeFocusObject_ClientUpdate& update) const;

    static Tavik_Hashed_List<KX_ServerEntity_TakeFocusObject> s_xList;

protected:
    explicit KX_ServerEntity_TakeFocusObject(uint32_t guid);

    // Reads the take-focus part and then the usable static object's.
    bool ReadTakeFocusRecord(Tavik_DataReader& reader);
    bool WriteTakeFocusRecord(Tavik_DataWriter& writer);
    // A live (not destroyed or removed) server actor.
    static bool IsLiveActor(uint32_t guid);

    uint32_t m_uHolderGUID = kHolderNone;
    uint32_t m_uReserverGUID = kHolderNone;
};
