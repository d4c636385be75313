// The extra models one client actor carries on the markers of its skeleton: a weapon in the hand, a
// silencer on the rifle, a backpack, a helmet, air tanks. Each attachment is known by a caller-chosen ID
// and hangs from one marker of a parent animation; the system owns the attachments, hands out their 24
// slots, re-links them after a skin change and poses the unlinked ones each frame.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Handle_List.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_Actor_Attachment;
class Tavik_Animation;
class Tavik_AnimationAttachment_Shape;
class Tavik_Shape;

class KX_Actor_Attachment_System {
public:
    static constexpr int32_t kMaxAttachments = 24;

    explicit KX_Actor_Attachment_System(uint32_t ownerGuid);
    // Deletes every attachment in slot order (and with them the models they own).
    virtual ~KX_Actor_Attachment_System();
    KX_Actor_Attachment_System(const KX_Actor_Attachment_System&) = delete;
    KX_Actor_Attachment_System& operator=(const KX_Actor_Attachment_System&) = delete;

    // Hangs a whole animated model on the marker of parent; the system owns the model from then on.
    // False when the ID is present, all 24 slots are taken or memory runs out: the model then stays the
    // caller's to keep or delete.
    bool AddAttachment(Tavik_Animation* parent, uint32_t id, uint32_t marker, Tavik_Animation* model);
    // Hangs an instance of the shape on the marker. False (nothing made) for a null shape, a present ID,
    // no free slot or no memory.
    bool AddAttachment(Tavik_Animation* parent, uint32_t id, uint32_t marker, const Tavik_Shape* shape);
    // Deletes the attachment; an animated one also deletes whatever was hung on its model.
    void DeleteAttachment(uint32_t id);
    // Hidden attachments are unlinked from their parent (and so not drawn); showing links them again.
    void HideAttachment(uint32_t id, bool hide);
    bool IsAttachmentHidden(uint32_t id) const;
    bool AttachmentExists(uint32_t id) const;
    // Unlinks the attachment and links it to the marker of another parent.
    void MoveAttachment(Tavik_Animation* newParent, uint32_t id, uint32_t marker);
    // Links every attachment with a marker again to its parent: after the owner's skin changed.
    void ReattachAll();
    // The model of an animated attachment; null for a shape or an absent ID.
    Tavik_Animation* GetAnimAttachment(uint32_t id) const;
    // The engine attachment of a shape; null for an animated one or an absent ID.
    Tavik_AnimationAttachment_Shape* GetShapeAttachment(uint32_t id) const;
    // The marker hash the attachment hangs from; 0 for an absent ID.
    uint32_t GetCurrentMarkerPointForAttachment(uint32_t id) const;
    void SetAttachmentHasShadow(uint32_t id, bool on);
    // Once a frame after the owner's animation: poses every attachment in slot order.
    void Update();

    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }
    int32_t GetAttachmentCount() const { return m_iMapCount; }
    // The attachment in the slot (null when free or out of range) and the slot of an ID (-1 when absent).
    KX_Actor_Attachment* GetAttachmentInSlot(int32_t slot) const;
    int32_t GetSlotOfAttachment(uint32_t id) const;
    KX_Actor_Attachment* FindAttachment(uint32_t id) const;

    // The owner's current position and body orientation, looked up once per frame (cleared by Update).
    // False when the owner is no live client actor.
    bool GetOwnerPose(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation);

private:
    friend class KX_Actor_Attachment;

    struct MapEntry {
        uint32_t uID;
        int32_t iSlot;
    };

    // Files a new attachment under the next free slot; false when none is left.
    bool Enter(KX_Actor_Attachment* attachment);
    // The attachment's destructor gives its ID and slot back.
    void Leave(const KX_Actor_Attachment* attachment);

    KX_Actor_Attachment* m_apxSlots[kMaxAttachments] = {};
    MapEntry m_axMap[kMaxAttachments] = {};
    Tavik_Handle_List m_xFreeSlots{kMaxAttachments};
    int32_t m_iMapCount = 0;
    uint32_t m_uOwnerGuid;
    // The owner's pose for the current frame, valid while the flag is set.
    bool m_bOwnerPoseCached = false;
    Tavik_Vector_3 m_xOwnerPosition;
    Tavik_Matrix_3x3 m_xOwnerOrientation;
};
