// What a multiplayer game adds to each player's HUD: a marker over every other player, the name of the
// player under the reticle (a decoy shows its owner), the round's objective and the map clock.
#include <algorithm>
#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_DummyTolvo.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_MessageBox.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_GameCamera.h"

const Tavik_Vector_2 KX_HUD::dbg_xTimerPos(100.0f, 60.0f);

namespace {

constexpr uint32_t kNoGuid = 999;
constexpr float kNameTagRange = 30.0f;
constexpr uint32_t kMarkerTileHash = 0x3D36CC35u;
// A marker is centred over its point and stands on it, placed in pixels at the reticles' scale.
constexpr uint32_t kMarkerFlags = 0x1000121;
constexpr float kMarkerScale = 0.35f;
constexpr uint32_t kEyesMarkerHash = 0x002FBC62u;
constexpr uint32_t kClockFlags = 0x6009;
constexpr KX_HUD_TILE kClockTile = 157;
constexpr uint32_t kObjectiveTextBase = 929;
// The name tag: centred on the reticle, its top edge on the given point, camera-relative, shadowed.
constexpr uint32_t kNameTagFormat = Tavik_Font_System::FORMAT_SHADOW | Tavik_Font_System::FORMAT_WORD_WRAP |
                                    Tavik_Font_System::FORMAT_CAMERA_RELATIVE | Tavik_Font_System::FORMAT_CENTRE_X;
// Reticle units between the reticle's lowest reach and the tag.
constexpr float kNameTagGap = 3.0f;

bool IsInGamePageOpen() { return Tavik_MenuSystem::GetLayer(1) != nullptr; }

}  // namespace

float KX_HUD::GetPlayerMarkerAlpha(float distance) {
    float alpha = KX_HUD_System::s_xHUDColour.a;
    if (distance < 20.0f) {
        alpha += 0.1f * (distance - 20.0f);
    } else if (distance > 40.0f) {
        alpha += 0.05f * (distance - 40.0f);
    }
    return std::clamp(alpha, 0.0f, 1.0f);
}

uint32_t KX_HUD::ChooseClockPlayer(const KX_PlayerProfile* firstProfile, uint32_t localPlayers) {
    // Player 1 draws the clock when the split screen puts it where player 0's view does not reach; with
    // a single player there is no player 1, so player 0 keeps it.
    const bool splitSetting = firstProfile != nullptr && firstProfile->m_ucSplitScreenLayout != 0;
    return (splitSetting && localPlayers >= 2) || localPlayers == 4 ? 1u : 0u;
}

void KX_HUD::SplitClockTime(float seconds, int32_t& minutes, int32_t& wholeSeconds, int32_t& hundredths) {
    // The hours go before anything is converted to an integer, so no time however large (nor one that is
    // not a number, which shows as none) reaches a conversion it does not fit.
    const float withinHour = seconds > 0.0f && std::isfinite(seconds) ? std::fmod(seconds, 3600.0f) : 0.0f;
    minutes = std::max(0, static_cast<int32_t>(withinHour / 60.0f));
    const float withinMinute = withinHour - 60.0f * static_cast<float>(minutes);
    wholeSeconds = std::max(0, static_cast<int32_t>(withinMinute));
    hundredths = std::max(0, static_cast<int32_t>(100.0f * (withinMinute - static_cast<float>(wholeSeconds))));
}

void KX_HUD::UpdateMultiplayerPlayerInfo() {
    if (m_pxOwner == nullptr) {
        return;
    }
    Tavik_Vector_3 direction;
    m_pxOwner->GetAimDirection(direction);
    Tavik_LOS_OutputData answer;
    if (!TestLineOfSight(GetCameraPosition(), direction, kNameTagRange, answer) || answer.m_uEntityGUID == 0 ||
        answer.m_fDistance > kNameTagRange) {
        return;
    }
    const uint32_t guid = answer.m_uEntityGUID;
    if (guid == kNoGuid) {
        return;
    }
    // Any player character, this console's or another machine's.
    if (KX_ClientActor_Tolvo::s_xList.FindObject(guid) != nullptr) {
        m_uMultiplayerInfoPlayer = guid;
        m_fMultiplayerInfoTimer = 1.0f;
        return;
    }
    if (const KX_ClientActor_DummyTolvo* const decoy = KX_ClientActor_DummyTolvo::s_xList.FindObject(guid)) {
        m_uMultiplayerInfoPlayer = decoy->GetOwnerGUID();
        m_fMultiplayerInfoTimer = 1.0f;
    }
}

void KX_HUD::RenderMultiplayerPlayerInfo() {
    // Without a camera of its own the owner has no view to draw in.
    if (m_pxOwner == nullptr || m_pxOwner->GetCamera() == nullptr) {
        return;
    }
    // A tile set without the marker tile loses the markers only: the name tag is text and needs no tile.
    if (const InternalTiledTextureInfo* const marker = Tavik_TiledTextureManagement::GetTileInfoByHash(kMarkerTileHash)) {
        RenderMultiplayerPlayerMarkers(marker);
    }
    RenderMultiplayerNameTag();
}

void KX_HUD::RenderMultiplayerPlayerMarkers(const InternalTiledTextureInfo* marker) {
    const uint32_t rememberedCamera = Tavik_Camera::s_uCameraIndex;
    const uint32_t ownCamera = m_pxOwner->GetLocalPlayerIndex();
    if (rememberedCamera != ownCamera) {
        Tavik_Camera::SetCurrentCamera(ownCamera);
    }
    Tavik_Render::Platform_ApplyCameraSettings();
    // Every other player character gets a marker, those of other machines as well as the local ones.
    for (Tavik_Hashed_List_It<KX_ClientActor_Tolvo> it(KX_ClientActor_Tolvo::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ClientActor_Tolvo* const player = it.GetCurrent();
        if (player == m_pxOwner || player->GetPosableAnimation() == nullptr || player->IsDestroyed()) {
            continue;
        }
        Tavik_Vector_3 eyes;
        if (!player->GetPosableAnimation()->GetMarkerLocationFromHash(kEyesMarkerHash, &eyes, nullptr, true)) {
            continue;
        }
        Tavik_Vector_3 point = player->GetCurrentPosition();
        point.y = eyes.y - 0.5f;
        const bool inside = Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, true);
        if (!inside || point.z <= 1.0f) {
            continue;
        }
        const Tavik_Vector_3 cameraPosition = Tavik_Camera::s_pxCurrentCamera != nullptr
                                                  ? Tavik_Camera::s_pxCurrentCamera->m_xPosition
                                                  : Tavik_Vector_3();
        RenderPlayerMarker(marker, Tavik_Vector_2(point.x, point.y),
                           GetPlayerMarkerAlpha((eyes - cameraPosition).Length()));
    }
    if (Tavik_Camera::s_uCameraIndex != rememberedCamera) {
        Tavik_Camera::SetCurrentCamera(rememberedCamera);
    }
    Tavik_Render::Platform_ApplyCameraSettings();
}

void KX_HUD::RenderPlayerMarker(const InternalTiledTextureInfo* marker, const Tavik_Vector_2& pixels, float alpha) {
    Tavik_RGBA colour = KX_HUD_System::s_xHUDColour;
    colour.a = alpha;
    KX_HUD_System::RenderHUDTile(pixels, marker, kMarkerFlags, colour, Tavik_Vector_2(kMarkerScale, kMarkerScale));
}

void KX_HUD::RenderMultiplayerNameTag() {
    if (m_uMultiplayerInfoPlayer == kNoGuid) {
        return;
    }
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
    const float alpha = std::clamp(m_fReticleAlpha * m_fMultiplayerInfoTimer, 0.0f, 1.0f);
    const uint32_t colour = KX_HUD_System::PackColour(Tavik_RGBA(0.25f, 1.0f, 0.25f, alpha));
    const KX_PlayerInfo* const record = KX_MP_Scoring::GetPlayerInfo(m_uMultiplayerInfoPlayer);
    if (record == nullptr) {
        return;
    }
    Tavik_Vector_2 aim;
    m_pxOwner->GetAimPosition(aim, true);
    // The tag's top stands a little below the lowest reach of the reticle shown, which is drawn over
    // it. The reticle keeps its size in every split-screen layout, so the drop is measured in its units
    // and then taken as a share of this view's height (a fixed share would sink under a full-size
    // reticle in a half-height view).
    float viewHeight = static_cast<float>(Tavik_Viewport::Height);
    if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        viewHeight *= Tavik_Camera::s_pxCurrentCamera->m_xViewingArea.m_fHeight;
    }
    const float drop = (GetReticleReachBelow(GetReticleKind()) + kNameTagGap) * KX_HUD_System::s_xReticleScale.y;
    const float below = viewHeight > 0.0f ? drop / viewHeight : 0.0f;
    Tavik_Font_System::Print(aim.x, aim.y + below, KX_Menus::s_fFontScale, colour, kNameTagFormat,
                             record->GetPlayerName());
}

void KX_HUD::RenderMultiplayerObjective() {
    if (m_pxSecondMessageBox == nullptr || KX_Game_Core::s_eLevelStatus != KX_Game_Core::kLevelPlaying ||
        IsInGamePageOpen()) {
        return;
    }
    const char16_t* const text = Tavik_LocalisedText::GetString(kObjectiveTextBase + KX_Settings::s_uLevel);
    if (text != nullptr) {
        // Duplicates are refused, so asking every frame only keeps the message's five seconds full.
        m_pxSecondMessageBox->AddMessage(text, 5.0f, false);
    }
    m_pxSecondMessageBox->Render();
}

void KX_HUD::RenderMultiplayerTimer() {
    if (!KX_Settings::IsMultiplayerGameType() || KX_GameRules::GetCurrentMapTimeLimit() == 0) {
        return;
    }
    const uint32_t ownIndex = m_pxOwner != nullptr ? m_pxOwner->GetLocalPlayerIndex() : 0u;
    if (ownIndex != ChooseClockPlayer(KX_Settings::GetPlayerProfile(0), KX_Settings::s_uNumberOfLocalPlayers)) {
        return;
    }
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t hundredths = 0;
    SplitClockTime(KX_GameRules::GetCurrentMapTimeRemaining(), minutes, seconds, hundredths);
    KX_HUD_System::RenderHUDTile(dbg_xTimerPos, kClockTile, kClockFlags, m_xOutlineColour);
    KX_HUD_System::RenderNumber(Tavik_Vector_2(136.0f, 65.0f), minutes, kWeaponDigitsTile, kClockFlags, m_xTextColour,
                                1.0f, 2);
    KX_HUD_System::RenderNumber(Tavik_Vector_2(100.0f, 65.0f), seconds, kWeaponDigitsTile, kClockFlags, m_xTextColour,
                                1.0f, 2);
    KX_HUD_System::RenderNumber(Tavik_Vector_2(64.0f, 65.0f), hundredths, kWeaponDigitsTile, kClockFlags,
                                m_xTextColour, 1.0f, 2);
}
