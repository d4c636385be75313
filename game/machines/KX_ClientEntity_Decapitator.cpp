/*
 * Shows a drone from the server's updates. HandleMessage stores the team state and passes on the
 * hidden flag and the body's data, Update colours the coronas and moves the scramble effect by
 * that state, and Render spins the animation at a speed the state sets. The coronas hang on
 * markers of the animation with the marker's hash as their id, which is how Update finds those
 * that SetupCoronas made. A drone joins its lists on construction, before its first update is
 * handled, and leaves them on destruction.
 */
#include "game/machines/KX_ClientEntity_Decapitator.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Corona.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_Msg_Decapitator_ClientUpdate.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ClientEntity_Decapitator> KX_ClientEntity_Decapitator::s_xList(16);

// Ends with a 0, which both marker loops take as their stop; a new marker must go before it.
const uint32_t KX_ClientEntity_Decapitator::auCORONA_MARKER_LIST[4] = {0xB3454E04u, 0xB3454E05u, 0xB3454E06u, 0};

namespace {

constexpr uint32_t kAnimationRenderFlags = 0x40000000u;
constexpr const char* kCoronaTexture = "\\SpecialFX\\corona_brightspot.bmp";
constexpr float kCoronaSize = 0.15f;
const Tavik_Vector_3 kCalmColour{0.0f, 0.5f, 1.0f};
const Tavik_Vector_3 kAttackColour{1.0f, 0.0f, 0.0f};

void SetColour(Tavik_Corona& corona, const Tavik_Vector_3& colour) {
    corona.m_afColour[0] = colour.x;
    corona.m_afColour[1] = colour.y;
    corona.m_afColour[2] = colour.z;
}

// Id 0 stands for no effect; another id can still give null once its effect has ended.
Tavik_PFX_Entity_Effect* FindEffect(uint32_t id) {
    return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
}

}  // namespace

KX_ClientEntity_Decapitator::KX_ClientEntity_Decapitator() {
    m_usClassification = kClassification;
    // A draw between 0 and 1 becomes -0.01 to 0.01, a slight offset that keeps drones in the same
    // state from spinning in step.
    m_fSpeedJitter = -0.01f + 0.02f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    s_xList.AddToList(this);
    KX_Weapon::AddToTargetList(this);
    KX_HUD_Radar::s_xRadarList.AddToList(this);
    AddToUpdateableList();
}

// The lists hold this pointer, so each one joined in the constructor has to be left here.
KX_ClientEntity_Decapitator::~KX_ClientEntity_Decapitator() {
    StopScrambleEffect();
    RemoveFromUpdateableList();
    KX_HUD_Radar::RemoveFromRadarList(this);
    KX_Weapon::RemoveFromTargetList(this);
    s_xList.Remove(this);
}

KX_ClientEntity_Decapitator* KX_ClientEntity_Decapitator::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_Decapitator_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_Decapitator* const drone = new (std::nothrow) KX_ClientEntity_Decapitator();
    if (drone != nullptr) {
        // The update comes first so that SetupCoronas starts the coronas at the position it
        // brought.
        drone->HandleMessage(message);
        drone->SetupCoronas();
    }
    return drone;
}

// State 0 and any number not listed run at 1.0, so an unexpected state still spins.
float KX_ClientEntity_Decapitator::SpeedForState(uint32_t state) {
    switch (state) {
        case 1:
            return 1.5f;
        case 2:
            return 2.5f;
        case 3:
            return 3.0f;
        default:
            return 1.0f;
    }
}

void KX_ClientEntity_Decapitator::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    out = GetCurrentPosition();
}

const char16_t* KX_ClientEntity_Decapitator::GetClassName() const {
    return Tavik_LocalisedText::GetString(kClassNameText);
}

// Clearing the id even when the effect has already gone makes a second call do nothing.
void KX_ClientEntity_Decapitator::StopScrambleEffect() {
    if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uScrambleEffect)) {
        effect->Stop(false);
    }
    m_uScrambleEffect = 0;
}

bool KX_ClientEntity_Decapitator::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != KX_Msg_Decapitator_ClientUpdate::kMessageID) {
        return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    KX_Msg_Decapitator_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        // An update without its record is taken and changes nothing.
        return true;
    }
    const uint32_t state = update.m_ucState;
    // Acting on a change alone gives one scramble effect per spell: repeated updates in that state
    // start no second one. The old effect is stopped before its id is overwritten, or it could not
    // be found again to stop.
    if (state != m_uTeamState) {
        m_fAnimationSpeed = SpeedForState(state);
        if (state == kScrambledState) {
            StopScrambleEffect();
            m_uScrambleEffect = Tavik_PFX_Entity_Effect::Create(GetCurrentPosition(), GetCurrentOrientation(),
                                                                kScrambleEffect, nullptr, 15);
        } else {
            StopScrambleEffect();
        }
    }
    SetInvisibleFlag(update.m_ucHidden != 0);
    m_uTeamState = state;
    ProcessClientUpdate(&update.m_xPhysical, message->m_fTime, true);
    return true;
}

void KX_ClientEntity_Decapitator::Update() {
    Tavik_Entity::Update();
    if (m_uTeamState == kScrambledState) {
        if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uScrambleEffect)) {
            effect->SetPosition(GetCurrentPosition(), GetCurrentOrientation(), false);
        }
    }
    Tavik_Animation* const animation = GetAnimation();
    if (animation == nullptr) {
        return;
    }
    // Set afresh on each call, so the lights follow a state change without HandleMessage touching
    // them; a marker that got no corona is skipped.
    const Tavik_Vector_3& colour = m_uTeamState == kAttackingState ? kAttackColour : kCalmColour;
    for (const uint32_t* marker = auCORONA_MARKER_LIST; *marker != 0; ++marker) {
        const auto* const attachment = dynamic_cast<const Tavik_AnimationAttachment_Corona*>(
            animation->GetAttachmentByID(static_cast<int>(*marker)));
        if (attachment == nullptr) {
            continue;
        }
        if (Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(attachment->m_iCoronaHandle)) {
            SetColour(*corona, colour);
        }
    }
}

// The answer goes back through flag, not through the return value: it is cleared when a cutscene
// of the kill move type is found and otherwise left as the caller set it. flag must point to a
// bool.
bool KX_ClientEntity_Decapitator::KillMoveCutsceneCallback(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* flag) {
    if (cutscene != nullptr && *cutscene != nullptr && (*cutscene)->GetCutsceneType() == kKillMoveCutscene) {
        *static_cast<bool*>(flag) = false;
        return false;
    }
    return true;
}

void KX_ClientEntity_Decapitator::Render() {
    // The base only follows the body; the drone draws its own animation at its own speed.
    const bool invisible = (GetInvisibleFlags() & kInvisibleOwnChoice) != 0;
    // This overwrites the choice HandleMessage took from the server, which is why it was saved
    // above and is put back after the base call. The test of the flags has to follow that, or the
    // drone would be passed over in each frame.
    SetInvisibleFlag(true);
    Tavik_ClientEntity_PhysicalObject::Render();
    SetInvisibleFlag(invisible);
    if (GetInvisibleFlags() != 0) {
        return;
    }
    bool heldByCutscene = false;
    if (Tavik_Render::s_bCutsceneHasCameraControl) {
        // Only a kill move lets the drone keep spinning while a cutscene holds the camera.
        heldByCutscene = true;
        Tavik_Cutscene_System::TraverseCurrentCutscenes(&KillMoveCutsceneCallback, &heldByCutscene);
    }
    Tavik_Animation* const animation = GetAnimation();
    if (heldByCutscene || animation == nullptr) {
        return;
    }
    // The drone draws through its own animation, not its shape: a fade of the body shows only this way.
    animation->SetAlpha(m_xShapeInstance.GetAlpha(), false);
    // State 3 with a jitter of -0.01 and a time step of 0.02 gives the animation a step of 2.99 *
    // 0.02 = 0.0598.
    animation->Update(GetCurrentPosition(), GetCurrentOrientation(),
                      (m_fAnimationSpeed + m_fSpeedJitter) * Tavik_Timers::s_fGameTime, kAnimationRenderFlags);
}

// Each marker stands alone: one that is missing, or whose corona or attachment cannot be had, is
// skipped and the rest are still lit.
void KX_ClientEntity_Decapitator::SetupCoronas() {
    Tavik_Texture_Management::AddTextureWithResetGroup(kCoronaTexture, 1, nullptr);
    Tavik_Animation* const animation = GetAnimation();
    if (animation == nullptr) {
        return;
    }
    for (const uint32_t* marker = auCORONA_MARKER_LIST; *marker != 0; ++marker) {
        if (!animation->HasMarker(*marker)) {
            continue;
        }
        const int handle = Tavik_Corona_System::s_xHandler.CreateCorona();
        Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(handle);
        if (corona == nullptr) {
            continue;
        }
        SetColour(*corona, kCalmColour);
        corona->m_fSize = kCoronaSize;
        corona->SetPosition(GetCurrentPosition());
        corona->m_uFlags |= Tavik_Corona::FLAG_UPDATED_THIS_FRAME;
        corona->m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(kCoronaTexture, 1, nullptr);
        corona->m_uFlags &= ~Tavik_Corona::FLAG_DIRECTIONAL;
        corona->m_uFlags |= Tavik_Corona::FLAG_IGNORES_DISTANCE | Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT;
        auto* const attachment = new (std::nothrow) Tavik_AnimationAttachment_Corona(handle, true);
        if (attachment == nullptr) {
            // handle is const, so a changeable copy is handed over. Without an attachment nothing
            // else would free the corona.
            int unused = handle;
            Tavik_Corona_System::s_xHandler.DestroyCorona(unused);
            continue;
        }
        attachment->SetID(static_cast<int>(*marker));
        if (!attachment->LinkAttachment(animation, *marker, true)) {
            // A link that fails deletes the attachment, which would leave its corona behind.
            int unused = handle;
            Tavik_Corona_System::s_xHandler.DestroyCorona(unused);
        }
    }
}
