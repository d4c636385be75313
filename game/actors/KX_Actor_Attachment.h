// One thing an actor carries, hanging from a marker of a parent animation: the part both kinds share
// (its ID, marker, parent, hidden bit and the per-frame pose of an unlinked attachment). The attachment
// system owns it; its destructor gives the ID and slot back to the system.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_Actor_Attachment_System;
class Tavik_Animation;

class KX_Actor_Attachment {
public:
    enum Kind : int32_t {
        KIND_NONE = -1,
        KIND_ANIM = 1,
        KIND_SHAPE = 2,
    };
    static constexpr uint32_t FLAG_HIDDEN = 0x80000000u;
    static constexpr uint32_t FLAG_OWNS_ANIMATION = 0x40000000u;

    KX_Actor_Attachment(KX_Actor_Attachment_System* system, uint32_t id);
    // Leaves the system's ID map and slot.
    virtual ~KX_Actor_Attachment();
    KX_Actor_Attachment(const KX_Actor_Attachment&) = delete;
    KX_Actor_Attachment& operator=(const KX_Actor_Attachment&) = delete;

    // Poses the attachment at its marker in world space; a marker the parent no longer has hides it.
    virtual void Update();
    virtual void Hide(bool hide);
    virtual void SetHasShadow(bool /*on*/) {}
    // Takes the parent and marker (the kinds also re-link).
    virtual void Initialise(Tavik_Animation* parent, uint32_t marker);
    // Placing at a fixed position is not offered by either kind.
    virtual void Initialise(Tavik_Animation* /*parent*/, const Tavik_Vector_3& /*position*/) {}
    virtual void SetPositionAndOrientation(const Tavik_Vector_3& /*position*/,
                                           const Tavik_Matrix_3x3& /*orientation*/) {}

    int32_t GetKind() const { return m_iKind; }
    uint32_t GetID() const { return m_uID; }
    uint32_t GetMarker() const { return m_uMarker; }
    Tavik_Animation* GetParent() const { return m_pxParent; }
    KX_Actor_Attachment_System* GetSystem() const { return m_pxSystem; }
    uint32_t GetFlags() const { return m_uFlags; }
    bool IsHidden() const { return (m_uFlags & FLAG_HIDDEN) != 0; }
    bool IsLinked() const { return m_bLinked; }

protected:
    void SetHiddenBit(bool hide);
    // Links at the marker of the animation or of anything attached to it; only the kinds link.
    virtual bool Link(Tavik_Animation* /*animation*/, uint32_t /*marker*/) { return false; }
    // Hidden models are out of their parents' lists, so no search through attachments reaches their
    // markers: tries the model of each other hidden anim attachment of the system, in slot order.
    bool LinkOnHiddenModel(uint32_t marker);

    int32_t m_iKind = KIND_NONE;
    uint32_t m_uID;
    uint32_t m_uMarker = 0;
    KX_Actor_Attachment_System* m_pxSystem;
    Tavik_Animation* m_pxParent = nullptr;
    uint32_t m_uFlags = 0;
    bool m_bLinked = false;
};
