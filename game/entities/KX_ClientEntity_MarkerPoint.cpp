/*
 * Keeps a client objective marker in step with the server's updates. Create makes a marker only
 * from a complete update and then runs it through HandleMessage, the same path later updates take.
 * The stored state is compared with the incoming one to decide when the marker joins or leaves the
 * radar, and the destructor relies on it too. A marker with no followed entity is placed by the
 * message itself; one that follows an entity is moved by Update instead.
 */
#include "game/entities/KX_ClientEntity_MarkerPoint.h"

#include <new>

#include "engine/core/Tavik_Maths.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/entities/KX_Msg_MarkerPoint_Update.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/menus/KX_Digipad_Menu.h"

namespace {

constexpr uint32_t kNoEntity = 999;

}  // namespace

Tavik_Hashed_List<KX_ClientEntity_MarkerPoint> KX_ClientEntity_MarkerPoint::s_xList(4);

KX_ClientEntity_MarkerPoint::KX_ClientEntity_MarkerPoint() {
    m_usClassification = kClassification;
    AddToUpdateableList();
    s_xList.AddToList(this);
}

KX_ClientEntity_MarkerPoint::~KX_ClientEntity_MarkerPoint() {
    RemoveFromUpdateableList();
    s_xList.Remove(this);
    // The state doubles as the record of radar membership, since HandleMessage adds the marker
    // only on turning active and removes it on leaving that state.
    if (m_uState == kStateActive) {
        KX_HUD_Radar::RemoveFromRadarList(this);
    }
}

KX_ClientEntity_MarkerPoint* KX_ClientEntity_MarkerPoint::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_MarkerPoint_Update>(message)) {
        return nullptr;
    }
    KX_ClientEntity_MarkerPoint* const marker = new (std::nothrow) KX_ClientEntity_MarkerPoint();
    if (marker != nullptr) {
        marker->HandleMessage(message);
    }
    return marker;
}

bool KX_ClientEntity_MarkerPoint::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return true;
    }
    if (message->m_usID != KX_Msg_MarkerPoint_Update::kMessageID) {
        return Tavik_Entity::HandleMessage(message);
    }
    KX_Msg_MarkerPoint_Update update;
    // An update for another classification or one that fails to read is swallowed as handled,
    // before any member changes.
    if (message->m_usClassification != kClassification || !Tavik_MessageData::Read(*message, update)) {
        return true;
    }
    // Must run before m_uState is overwritten below. Going from 0 to 1 adds the marker and flags
    // the digipad; a repeated 1 does nothing, so the marker is not listed twice; 1 to 2 takes it
    // off.
    if (update.m_uState != m_uState) {
        if (update.m_uState == kStateActive) {
            KX_HUD_Radar::s_xRadarList.AddToList(this);
            KX_Digipad_Menu::SetObjectiveChanged(true);
        } else {
            KX_HUD_Radar::RemoveFromRadarList(this);
        }
    }
    m_xOffset = update.m_xOffset;
    m_uFollowedGuid = update.m_uFollowedGuid;
    // Alpha is in the top byte, then red, green and blue, while the array holds red first and
    // alpha last: 0xFF804000 becomes about 0.50, 0.25, 0 and 1.
    const uint32_t packed = update.m_uPackedColour;
    m_afColour[0] = static_cast<float>((packed >> 16) & 0xFFu) / 255.0f;
    m_afColour[1] = static_cast<float>((packed >> 8) & 0xFFu) / 255.0f;
    m_afColour[2] = static_cast<float>(packed & 0xFFu) / 255.0f;
    m_afColour[3] = static_cast<float>((packed >> 24) & 0xFFu) / 255.0f;
    m_uObjectiveText = update.m_uObjectiveText;
    m_uObjectiveNumber = update.m_uObjectiveNumber;
    m_iCounter = update.m_iCounter;
    m_uState = update.m_uState;
    // Only the lowest bit of the byte counts, and a clear bit removes the flag, so each update
    // replaces all three flags.
    const auto setFlag = [this](uint32_t flag, uint8_t byte) {
        m_uFlags = (byte & 1u) != 0 ? (m_uFlags | flag) : (m_uFlags & ~flag);
    };
    setFlag(FLAG_TURN_WITH_ENTITY, update.m_ucTurnWithEntity);
    setFlag(FLAG_OWN_COLOUR, update.m_ucOwnColour);
    setFlag(FLAG_CARRIED, update.m_ucCarried);
    // The message's position is used only without a followed entity; otherwise Update sets the
    // position.
    if (m_uFollowedGuid == kNoEntity) {
        ProcessNewPositionAndOrientationData(update.m_xPosition, Tavik_Maths::IdentityQuat, message->m_fTime);
    }
    return true;
}

void KX_ClientEntity_MarkerPoint::Update() {
    if (m_uFollowedGuid == kNoEntity) {
        return;
    }
    const Tavik_Entity_Renderable* const followed = Tavik_Entity_Renderable::s_xList.FindObject(m_uFollowedGuid);
    if (followed == nullptr) {
        return;
    }
    Tavik_Vector_3 offset = m_xOffset;
    // With the flag, the offset is in the followed entity's own axes and swings round as it turns;
    // without it, the offset stays fixed in world axes.
    if ((m_uFlags & FLAG_TURN_WITH_ENTITY) != 0) {
        offset = followed->GetCurrentOrientation().Transform(m_xOffset);
    }
    // Only the position follows; the marker keeps its own orientation.
    TeleportTo(followed->GetCurrentPosition() + offset, GetCurrentOrientation());
}

const char16_t* KX_ClientEntity_MarkerPoint::GetObjectiveText() const {
    return Tavik_LocalisedText::GetString(static_cast<int32_t>(m_uObjectiveText), kObjectiveTextPage);
}
