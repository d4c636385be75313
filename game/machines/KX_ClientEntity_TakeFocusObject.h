// The client half of an object that takes a player's controls and camera while he holds it (the gun
// emplacements): who holds it as this machine knows it, which set of holder animations fits him, the
// requests that hand it over on the server (0x805C to its own GUID), and the hand-over that the holder
// field of its updates drives. Messages addressed to the holder and offered here are declined.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

struct Tavik_Message;
class KX_GameCamera;
class KX_ClientActor_Player;

class KX_ClientEntity_TakeFocusObject : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint32_t kHolderNone = 999;
    // Which holder animations fit: the player's and the GIs' (0), the two Rivu soldier skins (1, 2), the
    // GI grunt (3), none (4).
    static constexpr int32_t kUserKindNone = 4;

    ~KX_ClientEntity_TakeFocusObject() override;

    // The live take-focus object with the GUID, or null (999 finds none).
    static KX_ClientEntity_TakeFocusObject* FindEntity(uint32_t guid);
    // The user kind of a skin name hash.
    static int32_t UserKindOfSkin(uint32_t skinHash);

    // The character holding the focus (999: free).
    uint32_t GetHolderGUID() const { return m_uHolderGUID; }
    void SetHolderGUID(uint32_t guid) { m_uHolderGUID = guid; }
    int32_t GetUserKind() const { return m_iUserKind; }
    void SetUserKind(int32_t kind) { m_iUserKind = kind; }
    // Asks the server twin to give the focus to the user.
    void SendTakeFocusMessage(uint32_t userGuid);
    // Asks the server twin to free the focus.
    void SendReturnFocusMessage();

    // Refused while held, while switched off, or for 999. A player without another object gets this
    // one as his; any other live client actor just becomes the holder.
    virtual bool TakeFocus(uint32_t userGuid);
    virtual void ReturnFocus();
    bool CanUse(uint32_t userGuid) const override;
    // Stops a holding player who drifts, then the controller animations.
    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;

    // The holder's camera, each frame in place of his own camera handling.
    virtual void SetCamera(KX_GameCamera& camera) = 0;
    virtual void GetCameraPivotPosition(Tavik_Vector_3& out) const { out = GetCurrentPosition(); }
    // The holder's controls, each frame in place of his own input handling.
    virtual void HandleInput() = 0;
    virtual void UpdateControllerAnims() = 0;

    // The holding client player, or null.
    KX_ClientActor_Player* GetHoldingPlayer() const;

    static Tavik_Hashed_List<KX_ClientEntity_TakeFocusObject> s_xList;

protected:
    KX_ClientEntity_TakeFocusObject(const Tavik_Message& message, uint16_t classification);

    // The hand-over an update's holder field asks for, judged on the flags held before the update.
    void FollowHolder(uint32_t holder);
    // Whether the delivery is meant for the holder: such a message goes back to his own handling.
    bool IsForHolder(const Tavik_Message& message) const;

    uint32_t m_uHolderGUID = kHolderNone;
    int32_t m_iUserKind = kUserKindNone;
};
