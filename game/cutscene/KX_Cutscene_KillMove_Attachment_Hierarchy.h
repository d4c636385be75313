// The hierarchy attachment of kill moves. The one named "weapon" shows the real character's own weapon
// in the scene: a copy of that weapon's animation hangs on the weapon marker of the character's body
// and plays the scene's clip, while the character's own weapon is hidden until the attachment finishes.
// Any other hierarchy attachment behaves as the engine's.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment_Kinds.h"

class Tavik_Animation;

class KX_Cutscene_KillMove_Attachment_Hierarchy : public Tavik_Cutscene_Attachment_Hierarchy {
public:
    static constexpr const char* szWEAPON_ATTACHMENT_NAME = "weapon";
    // The name hash of the characters' "weapon" attachment.
    static constexpr uint32_t kWeaponAttachmentHash = 0xD0CDC21Cu;
    static constexpr uint32_t kNoGuid = 999;

    explicit KX_Cutscene_KillMove_Attachment_Hierarchy(Tavik_Cutscene_Actor_Hierarchy* owner)
        : Tavik_Cutscene_Attachment_Hierarchy(owner) {}
    ~KX_Cutscene_KillMove_Attachment_Hierarchy() override;

    void Initialise() override;
    void Finish() override;

    bool IsWeaponAttachment() const;
    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }
    // The weapon attachment's own animation: the copy of the real weapon (null before Initialise and
    // after Finish, or when the character carries no weapon).
    Tavik_Animation* GetWeaponCopy() const { return IsWeaponAttachment() ? GetAnimation() : nullptr; }

private:
    void ShowRealWeapon(bool show) const;
    // Takes the copy off whatever body it hangs on, so that body never keeps a link to a freed copy.
    void UnhangCopy() const;

    uint32_t m_uOwnerGuid = kNoGuid;
};
