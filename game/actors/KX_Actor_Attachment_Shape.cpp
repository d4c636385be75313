/*
 * Hangs a shape on an animation's marker through an engine attachment that this class creates,
 * links and deletes. Initialise stores the parent and marker and drops any old link, then tries
 * Link and after it the hidden models. A successful Link replaces the stored parent with the
 * animation that really holds the shape, and Hide later links straight to that one without
 * searching again.
 */
#include "game/actors/KX_Actor_Attachment_Shape.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Shape.h"
#include "engine/render/Tavik_Shape_Instance.h"

// The allocation may yield null, so the methods that use the engine attachment test it first.
KX_Actor_Attachment_Shape::KX_Actor_Attachment_Shape(KX_Actor_Attachment_System* system, uint32_t id,
                                                     uint32_t shapeHash)
    : KX_Actor_Attachment(system, id),
      m_pxEngineAttachment(new (std::nothrow) Tavik_AnimationAttachment_Shape(shapeHash)) {
    m_iKind = KIND_SHAPE;
    if (m_pxEngineAttachment != nullptr) {
        m_pxEngineAttachment->SetID(static_cast<int>(id));
    }
}

// Unlinks before deleting, so the parent animation is not left holding a deleted attachment.
KX_Actor_Attachment_Shape::~KX_Actor_Attachment_Shape() {
    if (m_pxEngineAttachment != nullptr) {
        if (m_bLinked) {
            m_pxEngineAttachment->UnlinkAttachment();
        }
        delete m_pxEngineAttachment;
        m_pxEngineAttachment = nullptr;
    }
    m_bLinked = false;
}

bool KX_Actor_Attachment_Shape::Link(Tavik_Animation* animation, uint32_t marker) {
    if (animation == nullptr || m_pxEngineAttachment == nullptr) {
        return false;
    }
    m_bLinked = m_pxEngineAttachment->LinkAttachment(animation, marker, false);
    if (m_bLinked) {
        const Tavik_Shape_Instance* const instance = m_pxEngineAttachment->GetShapeInstance();
        Tavik_Animation* const hungOn = instance != nullptr ? instance->GetParentAnimation() : nullptr;
        m_pxParent = hungOn != nullptr ? hungOn : animation;
        return true;
    }
    // Depth first: each carried animation is tried together with whatever hangs on it before the
    // next one. The first success ends the search, so m_bLinked stays true.
    for (const Tavik_AnimationAttachment* attached = animation->GetAttachments(); attached != nullptr;
         attached = attached->m_pxNext) {
        Tavik_Animation* const carried = attached->GetAttachedAnimation();
        if (carried != nullptr && carried != animation && Link(carried, marker)) {
            return true;
        }
    }
    return false;
}

// Parent and marker are stored even while hidden, because Hide(false) links from them later.
void KX_Actor_Attachment_Shape::Initialise(Tavik_Animation* parent, uint32_t marker) {
    m_pxParent = parent;
    m_uMarker = marker;
    if (m_pxEngineAttachment == nullptr) {
        return;
    }
    if (m_bLinked) {
        m_pxEngineAttachment->UnlinkAttachment();
        m_bLinked = false;
    }
    if (!IsHidden() && !Link(parent, marker)) {
        LinkOnHiddenModel(marker);
    }
}

void KX_Actor_Attachment_Shape::Hide(bool hide) {
    if (m_pxEngineAttachment != nullptr) {
        // Compares the request with the old hidden bit, so SetHiddenBit must come last. A second
        // Hide(true) changes nothing, and Hide(false) on a shape already visible does not try to
        // link.
        if (!hide && IsHidden() && !m_bLinked) {
            m_bLinked = m_pxEngineAttachment->LinkAttachment(m_pxParent, m_uMarker, false);
        } else if (hide && !IsHidden() && m_bLinked) {
            m_pxEngineAttachment->UnlinkAttachment();
            m_bLinked = false;
        }
    }
    SetHiddenBit(hide);
}

void KX_Actor_Attachment_Shape::SetHasShadow(bool on) {
    Tavik_Shape_Instance* const instance =
        m_pxEngineAttachment != nullptr ? m_pxEngineAttachment->GetShapeInstance() : nullptr;
    // The shadow flag lives on the shape instance, so without one the request is dropped, not
    // remembered.
    if (instance == nullptr) {
        return;
    }
    if (on) {
        instance->ClearFlags(Tavik_Shape_Instance::FLAG_NO_SHADOW);
    } else {
        instance->AddFlags(Tavik_Shape_Instance::FLAG_NO_SHADOW);
    }
}

void KX_Actor_Attachment_Shape::Update() {
    // A linked shape is placed by the engine; an unlinked one is only checked for a missing marker.
    if (!m_bLinked) {
        KX_Actor_Attachment::Update();
    }
}
