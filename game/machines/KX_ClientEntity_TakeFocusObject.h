// The client half of an object that takes a player's control and camera while he uses it (the gun
// emplacements): who holds its focus, and the requests that hand it over on the server.
// Only the holder and the requests are built yet; the camera, the input and the update hand-over are
// the emplacements' to come.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_TakeFocusObject : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint32_t kHolderNone = 999;

    ~KX_ClientEntity_TakeFocusObject() override;

    // The live take-focus object with the GUID, or null (999 finds none).
    static KX_ClientEntity_TakeFocusObject* FindEntity(uint32_t guid);

    // The character holding the focus (999: free).
    uint32_t GetHolderGUID() const { return m_uHolderGUID; }
    void SetHolderGUID(uint32_t guid) { m_uHolderGUID = guid; }
    // Asks the server twin to give the focus to the user.
    void SendTakeFocusMessage(uint32_t userGuid);
    // Asks the server twin to free the focus.
    void SendReturnFocusMessage();

    static Tavik_Hashed_List<KX_ClientEntity_TakeFocusObject> s_xList;

protected:
    KX_ClientEntity_TakeFocusObject(const Tavik_Message& message, uint16_t classification);

    uint32_t m_uHolderGUID = kHolderNone;
};
