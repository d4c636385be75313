/*
 * Draws or moves the things a twin carries, each at the world pose that its owner has stored in it
 * beforehand. Render does nothing in a frame where the attachment was not placed. Shapes are owned
 * outright, while carried twins and level entities are held by GUID and looked up again when
 * needed, so one that has gone is skipped.
 */
#include "engine/cutscene/Tavik_ServerCutscene_ClientAttachment.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment_Kinds.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/core/Tavik_Timers.h"

Tavik_ServerCutscene_ClientAttachment_Shape::Tavik_ServerCutscene_ClientAttachment_Shape(uint32_t id,
                                                                                         uint32_t markerHash,
                                                                                         uint32_t shapeHash,
                                                                                         bool ignoreModuleLinking)
    : Tavik_ServerCutscene_ClientAttachment(id, markerHash) {
    m_xInstance.SetShape(shapeHash);
    if (ignoreModuleLinking) {
        m_xInstance.AddFlags(Tavik_Shape_Instance::FLAG_IGNORE_MODULES);
    }
}

void Tavik_ServerCutscene_ClientAttachment_Shape::Render() {
    if (m_bPlacedThisFrame) {
        m_xInstance.SetNewPosAndOri(m_xWorldPosition, m_xWorldOrientation);
        m_xInstance.Render(0);
    }
}

Tavik_ServerCutscene_ClientAttachment_Hierarchy::~Tavik_ServerCutscene_ClientAttachment_Hierarchy() {
    if (m_pxAnimation != nullptr) {
        // The parent draws the linked animation, so the link must go before the delete or the
        // parent would keep a dangling pointer. An attachment without a parent has no link to
        // undo.
        if (m_pxParent != nullptr) {
            m_pxParent->UnlinkAnimation(m_pxAnimation);
        }
        delete m_pxAnimation;
    }
}

namespace {

// Null both when the GUID is not in the list and when it belongs to another kind of renderable.
Tavik_ClientEntity_ServerCutsceneActor* FindTwin(uint32_t guid) {
    return dynamic_cast<Tavik_ClientEntity_ServerCutsceneActor*>(Tavik_Entity_Renderable::s_xList.FindObject(guid));
}

}  // namespace

Tavik_ServerCutscene_ClientAttachment_Actor::Tavik_ServerCutscene_ClientAttachment_Actor(uint32_t id,
                                                                                         uint32_t markerHash,
                                                                                         uint32_t carriedGuid)
    : Tavik_ServerCutscene_ClientAttachment(id, markerHash), m_uCarriedGuid(carriedGuid) {
    if (Tavik_ClientEntity_ServerCutsceneActor* const carried = FindTwin(carriedGuid)) {
        // One twin can have only one carrier. The refused attachment drops the GUID, so its Render
        // does nothing and its destructor cannot release a twin that another attachment still
        // carries.
        if (carried->IsAttached()) {
            m_uCarriedGuid = kNoGuid;
        } else {
            carried->SetAttached(true);
        }
    }
}

Tavik_ServerCutscene_ClientAttachment_Actor::~Tavik_ServerCutscene_ClientAttachment_Actor() {
    if (m_uCarriedGuid == kNoGuid) {
        return;
    }
    if (Tavik_ClientEntity_ServerCutsceneActor* const carried = FindTwin(m_uCarriedGuid)) {
        carried->SetAttached(false);
    }
}

void Tavik_ServerCutscene_ClientAttachment_Actor::Render() {
    // A refused attachment stays in the twin's list under its id but draws nothing.
    if (!m_bPlacedThisFrame || m_uCarriedGuid == kNoGuid) {
        return;
    }
    if (Tavik_ClientEntity_ServerCutsceneActor* const carried = FindTwin(m_uCarriedGuid)) {
        // The carried twin ignores the poses of its own updates: the marker's pose is its pose.
        carried->ProcessNewPositionAndOrientationData(
            m_xWorldPosition, Tavik_Quat::FromRotationMatrix(m_xWorldOrientation), Tavik_Timers::s_fServerAbsoluteTime);
        carried->Render(m_xWorldPosition, m_xWorldOrientation);
    }
}

Tavik_ServerCutscene_ClientAttachment_Entity::Tavik_ServerCutscene_ClientAttachment_Entity(uint32_t id,
                                                                                           uint32_t markerHash,
                                                                                           uint32_t guid,
                                                                                           bool ignoreModuleLinking)
    : Tavik_ServerCutscene_ClientAttachment(id, markerHash), m_uGuid(guid) {
    // The classification is taken once, here. If the entity is missing now it stays 0, and Render
    // ignores this attachment from then on.
    if (const Tavik_Entity_Client* const entity = Tavik_Entity_Client::s_xList.FindObject(guid)) {
        m_usClassification = entity->GetClassification();
        Tavik_Cutscene_Attachment_Entity::ActivateEntity(guid, m_usClassification, true, ignoreModuleLinking);
    }
}

void Tavik_ServerCutscene_ClientAttachment_Entity::Render() {
    if (!m_bPlacedThisFrame || m_usClassification == 0) {
        return;
    }
    // The last argument is true on the first placed frame only, since m_bPlaced is set right after
    // the call.
    Tavik_Cutscene_Attachment_Entity::MoveEntity(m_uGuid, m_usClassification, m_xWorldPosition, m_xWorldOrientation,
                                                 nullptr, !m_bPlaced);
    m_bPlaced = true;
}
