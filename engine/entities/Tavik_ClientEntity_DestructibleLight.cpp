/*
 * Keeps a photon and a corona in step with a lamp's server updates and removes both once the lamp
 * is dead. HandleMessage applies the body's part, fills in the photon and leaves the corona to
 * UpdateCorona, while Update puts out a dead lamp. The photon pointer and the corona handle are
 * the shared state, with null and -1 meaning none. A derived light can set colour and position
 * between updates through SetPhotonAndCoronaColour and MoveCorona.
 */
#include "engine/entities/Tavik_ClientEntity_DestructibleLight.h"

#include <algorithm>

#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/render/Tavik_Texture_Management.h"

Tavik_Hashed_List<Tavik_ClientEntity_DestructibleLight> Tavik_ClientEntity_DestructibleLight::s_xDestructibleLightList(
    4);

namespace {

using LightUpdate = Tavik_Message_DestructibleLight_ClientUpdate;

// Colours travel on a 0 to 255 scale; a photon of full brightness shines at half that on the
// renderer's scale, so that a light can be driven to twice its authored colour. Worked in this order,
// a full colour at brightness 1 is exactly 0.5.
float PhotonComponent(float colour, float brightness) { return colour * brightness / 255.0f * 0.5f; }

void SetFlag(uint32_t& flags, uint32_t flag, bool set) { flags = set ? (flags | flag) : (flags & ~flag); }

}  // namespace

Tavik_ClientEntity_DestructibleLight::Tavik_ClientEntity_DestructibleLight() {
    m_usClassification = kClassification;
    s_xDestructibleLightList.AddToList(this);
    AddToUpdateableList();
}

Tavik_ClientEntity_DestructibleLight::~Tavik_ClientEntity_DestructibleLight() {
    // Photon and corona must go here, or they would outlast the light that holds their pointer and
    // handle.
    PutOut();
    s_xDestructibleLightList.Remove(this);
    RemoveFromUpdateableList();
}

bool Tavik_ClientEntity_DestructibleLight::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != kMessageClientUpdate) {
        return false;
    }
    LightUpdate update;
    // An unreadable payload still counts as handled, but nothing of it is applied.
    if (!Tavik_PhysicalObjectMessages::ReadPayload(message, update)) {
        return true;
    }
    // The body's part is applied before the dead test, so a broken lamp still takes its physical
    // updates while its light stays out.
    ProcessClientUpdate(&update.m_xPhysical, message->m_fTime, true);
    // A broken lamp never lights again.
    if (IsDead()) {
        return true;
    }
    const Tavik_Vector_3& position = update.m_xPhysical.m_xPosition;
    // The box flag and the bounding box are set only when the photon is created, so later updates
    // do not change them here. If CreatePhoton gives null, the next update tries again.
    if (m_pxPhoton == nullptr) {
        m_pxPhoton = Tavik_Photon_System::CreatePhoton();
        if (m_pxPhoton != nullptr) {
            SetFlag(m_pxPhoton->m_uFlags, Tavik_Photon::FLAG_BOX, (update.m_ucLightFlags & LightUpdate::kLightPhotonConfinedToBox) != 0);
            m_pxPhoton->m_xBoundingBox = update.m_xPhotonBox;
        }
    }
    if (m_pxPhoton != nullptr) {
        m_pxPhoton->m_xPosition = position;
        m_pxPhoton->m_fRange = update.m_fRange;
        // The photon's colour has no upper limit here: a component of 255 at brightness 2 gives
        // 1.0, twice the usual full value.
        m_pxPhoton->m_fRed = PhotonComponent(update.m_afColour[0], update.m_fBrightness);
        m_pxPhoton->m_fGreen = PhotonComponent(update.m_afColour[1], update.m_fBrightness);
        m_pxPhoton->m_fBlue = PhotonComponent(update.m_afColour[2], update.m_fBrightness);
        SetFlag(m_pxPhoton->m_uFlags, Tavik_Photon::FLAG_NOT_FOR_LEVEL_GEOMETRY,
                (update.m_ucLightFlags & LightUpdate::kLightNotOnLevelGeometry) != 0);
    }
    UpdateCorona(&update);
    return true;
}

void Tavik_ClientEntity_DestructibleLight::Update() {
    if (IsDead()) {
        PutOut();
    }
}

// Repeated calls do nothing, because null and -1 mark what is already gone. Update relies on this
// by calling it on each step of a dead lamp, and so does the destructor afterwards.
void Tavik_ClientEntity_DestructibleLight::PutOut() {
    if (m_pxPhoton != nullptr) {
        Tavik_Photon_System::DestroyPhoton(m_pxPhoton);
        m_pxPhoton = nullptr;
    }
    if (m_iCoronaHandle != -1) {
        Tavik_Corona_System::s_xHandler.DestroyCorona(m_iCoronaHandle);
        m_iCoronaHandle = -1;
    }
}

// Makes the corona match the update's flag: destroyed when the flag is clear, created when it is
// set and none exists, otherwise kept and refreshed.
void Tavik_ClientEntity_DestructibleLight::UpdateCorona(const Tavik_Message_DestructibleLight_ClientUpdate* update) {
    if (update == nullptr) {
        return;
    }
    Tavik_Corona_Handler& coronas = Tavik_Corona_System::s_xHandler;
    if ((update->m_ucLightFlags & LightUpdate::kLightHasCorona) == 0) {
        if (m_iCoronaHandle != -1) {
            coronas.DestroyCorona(m_iCoronaHandle);
            m_iCoronaHandle = -1;
        }
        return;
    }
    if (m_iCoronaHandle == -1) {
        m_iCoronaHandle = coronas.CreateCorona();
    }
    const int32_t textureIndex = Tavik_Texture_Management::GetIndexFromHashID(update->m_uCoronaTextureHash);
    Tavik_Corona* const corona = coronas.GetCorona(m_iCoronaHandle);
    // Without a corona to fill in, the light carries on with its photon alone.
    if (corona == nullptr) {
        return;
    }
    MoveCorona(update->m_xPhysical.m_xPosition);
    corona->m_fSize = update->m_fCoronaSize;
    corona->m_iTextureIndex = textureIndex;
    // Only this one bit changes, so a corona hidden by a derived light's switch stays hidden
    // through an update.
    SetFlag(corona->m_uFlags, Tavik_Corona::FLAG_IGNORES_DISTANCE,
            (update->m_ucLightFlags & LightUpdate::kLightCoronaIgnoresDistance) != 0);
    for (uint32_t component = 0; component < 3; ++component) {
        // Unlike the photon's, this colour is not halved and stops at 1.0: a component of 102 at
        // brightness 1 gives 0.4 here and 0.2 on the photon, and 200 at brightness 2 works out at
        // about 1.57 and is cut to 1.0.
        corona->m_afColour[component] = std::min(update->m_afColour[component] * update->m_fBrightness / 255.0f, 1.0f);
    }
}

void Tavik_ClientEntity_DestructibleLight::SetPhotonAndCoronaColour(float red, float green, float blue) {
    if (m_pxPhoton != nullptr) {
        m_pxPhoton->m_fRed = red;
        m_pxPhoton->m_fGreen = green;
        m_pxPhoton->m_fBlue = blue;
    }
    // A photon colour of 0.5 is the authored colour at full brightness: the corona shows it at 1.0.
    if (Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(m_iCoronaHandle)) {
        // Doubling undoes the photon's half, so a red of 0.2 shows as 0.4, the value UpdateCorona
        // would set. A red of 0.8 doubles to 1.6 and is cut to 1.0, while the photon keeps 0.8.
        corona->m_afColour[0] = std::min(2.0f * red, 1.0f);
        corona->m_afColour[1] = std::min(2.0f * green, 1.0f);
        corona->m_afColour[2] = std::min(2.0f * blue, 1.0f);
    }
}

void Tavik_ClientEntity_DestructibleLight::MoveCorona(const Tavik_Vector_3& position) {
    // A light without a corona passes -1 here and counts on getting null back.
    Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(m_iCoronaHandle);
    if (corona == nullptr) {
        return;
    }
    corona->SetPosition(position);
    // Position and flag are set together, so every move made through this method also marks the
    // corona as updated.
    corona->m_uFlags |= Tavik_Corona::FLAG_UPDATED_THIS_FRAME;
}
