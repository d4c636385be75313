/*
 * Lets three chips comment on play. Static functions take reports from the game and act on the
 * single instance, or do nothing when there is none. Deaths mostly leave scores, flags or delays
 * that the per-frame update later turns into lines, while events and placements try a line at
 * once. Lines share one cooldown, and a refused line is dropped, not queued; the others go out as
 * network messages. The update refreshes which chips are with the player before anything that
 * relies on those flags.
 */
#include "game/ai/goals/KX_AI_ChipBuddies.h"

#include <algorithm>
#include <new>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"

namespace {
// The chance of a kill line is 0.25 plus a tenth of the kill score, the addition capped at 0.5: a
// score of 3 gives 0.55, and from 5 upwards it stays at 0.75.
constexpr float s_fDodezaBaseProbNotPlaced = 0.25f;
constexpr float s_fDodezaAddProbFactor = 0.1f;
constexpr float s_fDodezaAddProbMax = 0.5f;
constexpr float s_fDodezaPeriod = 2.0f;

constexpr uint32_t kZoru = KX_BIOCHIP_ZORU;
constexpr uint32_t kDazidi = KX_BIOCHIP_DAZIDI;
constexpr uint32_t kDodeza = KX_BIOCHIP_DODEZA;

// Lines by speaker, in chip order (Zoru, Dazidi, Dodeza).
constexpr int32_t kFriendlyKilledLines[] = {0, 0, 0};
constexpr int32_t kPlayerDeathLines[] = {2, 2, 2};
constexpr int32_t kDisabledLines[] = {9, 10, 7};
constexpr int32_t kReEnabledLines[] = {10, 11, 8};

constexpr int32_t kDodezaKillLine = 1;
constexpr int32_t kDodezaOverheatLine = 3;
constexpr int32_t kDodezaOutOfAmmoLine = 4;
constexpr int32_t kDodezaPlacedLine = 5;
constexpr int32_t kDodezaAttachmentLine = 6;
constexpr int32_t kDazidiMineKillLine = 1;
constexpr int32_t kDazidiReloadLine = 3;
constexpr int32_t kDazidiLastClipLine = 4;
constexpr int32_t kDazidiHealthPackLine = 5;
constexpr int32_t kDazidiMineAimLine = 6;
constexpr int32_t kDazidiUpgradeLine = 9;
constexpr int32_t kZoruHeadshotLine = 1;
constexpr int32_t kZoruGrenadeLine = 4;
constexpr int32_t kZoruPlacedLine = 5;
constexpr int32_t kZoruAttractLine = 7;

constexpr uint32_t kRifleType = 3;
constexpr uint32_t kRifleWeapon = 3;
constexpr uint32_t kMicroMineWeapon = 80;
constexpr uint16_t kFragGrenade = 0x8002;
constexpr uint32_t kUnlimitedRounds = 0xFFFFFFFFu;
// cos 15°: a grenade flying within this of straight away from the player.
constexpr float kAwayCosine = 0.9659258f;
// These limits are squared: 10 units for a grenade flying away, 20 for others, and 30 for the
// headshot.
constexpr float kAwayWarningSq = 100.0f;
constexpr float kNearWarningSq = 400.0f;
constexpr float kGrenadeScanPeriod = 0.5f;
constexpr float kGrenadeScanAfterWarning = 10.0f;
constexpr float kHeadshotDistanceSq = 900.0f;

float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

Tavik_Vector_3 UnitOrZero(const Tavik_Vector_3& vector) {
    // A zero vector comes back unchanged, avoiding a division by zero. A grenade at rest then
    // gives a dot product of 0 and gets the wider limit.
    const float length = vector.Length();
    return length > 0.0f ? vector * (1.0f / length) : vector;
}
}  // namespace

KX_AI_ChipBuddies* KX_AI_ChipBuddies::s_pxThis = nullptr;

KX_AI_ChipBuddies::KX_AI_ChipBuddies(uint32_t playerGuid) : m_uPlayerGuid(playerGuid) { s_pxThis = this; }

KX_AI_ChipBuddies::~KX_AI_ChipBuddies() {
    if (s_pxThis == this) {
        s_pxThis = nullptr;
    }
}

void KX_AI_ChipBuddies::Create(uint32_t playerGuid) {
    if (s_pxThis == nullptr) {
        // The constructor stores the pointer in s_pxThis, so the result is not needed here; if
        // allocation fails, s_pxThis simply stays null.
        new (std::nothrow) KX_AI_ChipBuddies(playerGuid);
    }
}

void KX_AI_ChipBuddies::Destroy() {
    delete s_pxThis;
    s_pxThis = nullptr;
}

void KX_AI_ChipBuddies::Update() {
    if (s_pxThis != nullptr) {
        s_pxThis->UpdateThis(Tavik_Timers::s_fGameTime);
    }
}

void KX_AI_ChipBuddies::PlayerDeath() {
    if (s_pxThis != nullptr) {
        s_pxThis->m_fPlayerDeathDelay = kPlayerDeathDelay;
    }
}

void KX_AI_ChipBuddies::DodezaFiringThisFrame() {
    if (s_pxThis != nullptr) {
        // UpdateDodeza reads this and then clears it, so it has to be raised again for each frame
        // of firing.
        s_pxThis->m_bDodezaFiringThisFrame = true;
    }
}

KX_ClientActor_Player* KX_AI_ChipBuddies::FindClientPlayer() const {
    return m_uPlayerGuid != 999 ? KX_ClientActor_Player::s_xList.FindObject(m_uPlayerGuid) : nullptr;
}

bool KX_AI_ChipBuddies::IsEligible(uint32_t chip) const {
    const uint32_t flags = m_axChips[chip].m_uFlags;
    return (flags & FLAG_WITH_PLAYER) != 0 && (flags & (FLAG_PLACED | FLAG_SEEN_DISABLED)) == 0;
}

// Asks the player directly, whereas IsEligible goes by the flags of the last update. An event
// arriving between updates is thus judged by what is carried now.
bool KX_AI_ChipBuddies::IsWithPlayerNow(const KX_ClientActor_Player& player, uint32_t chip) const {
    const KX_BIOCHIP id = static_cast<KX_BIOCHIP>(chip);
    return player.HasChipBeenInstalled(id) && player.IsCarryingChip(id) &&
           (m_axChips[chip].m_uFlags & (FLAG_PLACED | FLAG_SEEN_DISABLED)) == 0;
}

bool KX_AI_ChipBuddies::SaidOnceTest(bool& said, float chance) {
    const bool first = !said;
    said = true;
    // The first call succeeds without drawing a random number; later ones succeed with the given
    // chance.
    return first || Draw() < chance;
}

// Runs when a chip joins the player or is enabled again, so old heat, scores and pending delays
// cannot set off a line. Flags and the placed position are left alone.
void KX_AI_ChipBuddies::ResetChipStats(uint32_t chip) {
    switch (chip) {
        case kDodeza:
            m_bDodezaFiringThisFrame = false;
            m_fDodezaHeat = 0.0f;
            m_bDodezaOverheated = false;
            m_fDodezaCommentDelay = 0.0f;
            m_bDodezaKillThisFrame = false;
            m_fDodezaKillScore = 0.0f;
            m_fDodezaCommentPeriod = 0.0f;
            break;
        case kDazidi: m_fDazidiMineKillDelay = 0.0f; break;
        case kZoru:
            m_fZoruGrenadeScanTimer = 0.0f;
            m_fZoruGrenadeWarningDelay = 0.0f;
            m_fZoruHeadshotDelay = 0.0f;
            break;
        default: break;
    }
}

bool KX_AI_ChipBuddies::TryLine(uint32_t chip, int32_t line, bool chatter, const Tavik_Vector_3* position) {
    if (chatter) {
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr && profile->m_iChipChatterLevel == 1) {
            return false;
        }
    }
    if (m_fDialogueCooldown > 0.0f) {
        return false;
    }
    // The cooldown covers all three chips and is charged before sending, so it is spent even if no
    // message can be made.
    m_fDialogueCooldown = kDialogueCooldown;
    SendDialogue(chip, line, position);
    return true;
}

void KX_AI_ChipBuddies::SendDialogue(uint32_t chip, int32_t line, const Tavik_Vector_3* position) {
    KX_Msg_CompanionDialogue payload;
    payload.m_ucSpeaker = static_cast<uint8_t>(chip);
    payload.m_iDialogue = line;
    if (position != nullptr) {
        payload.m_ucFlags = KX_Msg_CompanionDialogue::kFlagPositioned;
        payload.m_xPosition = *position;
    }
    payload.m_fRange = kLineRange;
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_CompanionDialogue::kMessageID,
                                                                KX_Msg_CompanionDialogue::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    // Until it is handed to Send, the message belongs to this function, so a failed write must
    // destroy it here.
    if (!Tavik_MessageData::Write(payload, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    message->m_uSource = m_uPlayerGuid;
    Tavik_Network::Send(message, true, true);
}

void KX_AI_ChipBuddies::RandomSpeaker(const int32_t (&lines)[kNumChips], bool chatter) {
    // Redrawing until an eligible chip comes up gives eligible chips equal chances, and ten tries
    // bound the loop when none qualifies. With one of three eligible, all ten miss about 1.7% of
    // the time, and nothing is said.
    for (int draw = 0; draw < 10; ++draw) {
        const uint32_t chip = (Tavik_Random::s_xSharedGenerator.Step() >> 1) % kNumChips;
        if (IsEligible(chip)) {
            TryLine(chip, lines[chip], chatter);
            return;
        }
    }
}

// The order of the steps sets priority, as the first line to get through starts the shared
// cooldown: disabled and re-enabled lines, the player's death, then Dodeza, Dazidi and Zoru.
void KX_AI_ChipBuddies::UpdateThis(float step) {
    if (m_fDialogueCooldown > 0.0f) {
        m_fDialogueCooldown -= step;
    }
    if (m_fDazidiReloadTimer > 0.0f) {
        m_fDazidiReloadTimer -= step;
    }
    if (const KX_ClientActor_Player* const player = FindClientPlayer()) {
        bool disabledLineTried = false;
        bool chipCameBack = false;
        for (uint32_t chip = 0; chip < kNumChips; ++chip) {
            const KX_BIOCHIP id = static_cast<KX_BIOCHIP>(chip);
            uint32_t& flags = m_axChips[chip].m_uFlags;
            // A placed chip may not be carried, so FLAG_PLACED keeps it counted as with the
            // player; otherwise its stats would be reset when it is picked up.
            if (player->HasChipBeenInstalled(id) && (player->IsCarryingChip(id) || (flags & FLAG_PLACED) != 0)) {
                if ((flags & FLAG_WITH_PLAYER) == 0) {
                    ResetChipStats(chip);
                    flags |= FLAG_WITH_PLAYER;
                }
            } else {
                flags &= ~FLAG_WITH_PLAYER;
            }
            if (player->IsChipDisabled(id)) {
                if ((flags & FLAG_SEEN_DISABLED) == 0) {
                    // One disabled line a frame; the chip itself may say it, as it is marked only after.
                    if (!disabledLineTried) {
                        RandomSpeaker(kDisabledLines, true);
                        disabledLineTried = true;
                    }
                    flags |= FLAG_SEEN_DISABLED;
                }
            } else if ((flags & FLAG_SEEN_DISABLED) != 0) {
                ResetChipStats(chip);
                flags &= ~FLAG_SEEN_DISABLED;
                chipCameBack = true;
            }
        }
        // Left until after the loop so that all chips' flags are current when the speaker is
        // drawn; several chips returning together share one line.
        if (chipCameBack) {
            RandomSpeaker(kReEnabledLines, true);
        }
    }
    if (m_fPlayerDeathDelay > 0.0f) {
        m_fPlayerDeathDelay -= step;
        // Tested only while the countdown runs, so the line is tried once, on the frame that
        // crosses zero. The mine, grenade and headshot delays work the same way.
        if (m_fPlayerDeathDelay <= 0.0f) {
            RandomSpeaker(kPlayerDeathLines, false);
        }
    }
    // Unlike IsEligible, this accepts a placed chip, so a placed Dodeza goes on heating and can
    // complain from its position.
    auto active = [this](uint32_t chip) {
        return (m_axChips[chip].m_uFlags & (FLAG_WITH_PLAYER | FLAG_SEEN_DISABLED)) == FLAG_WITH_PLAYER;
    };
    if (active(kDodeza)) {
        UpdateDodeza(step);
    }
    if (active(kDazidi)) {
        UpdateDazidi(step);
    }
    if (active(kZoru)) {
        UpdateZoru(step);
    }
}

// Lines are decided first, from the previous frame's overheat state and the kills and firing
// reported since. Only then are score, flags and heat moved on; clearing the flags earlier would
// lose those reports.
void KX_AI_ChipBuddies::UpdateDodeza(float step) {
    // The delay holds back overheat lines and the period holds back kill lines. Either kind
    // restarts both: after an overheat line, kills wait 2.0 but the next overheat line waits 5.0
    // to 7.5.
    m_fDodezaCommentDelay -= step;
    m_fDodezaCommentPeriod -= step;
    Chip& chip = m_axChips[kDodeza];
    const bool placed = (chip.m_uFlags & FLAG_PLACED) != 0;
    if (m_bDodezaKillThisFrame && m_fDodezaCommentPeriod <= 0.0f && !placed) {
        const float chance =
            s_fDodezaBaseProbNotPlaced + std::min(m_fDodezaKillScore * s_fDodezaAddProbFactor, s_fDodezaAddProbMax);
        if (Draw() < chance) {
            m_fDodezaCommentPeriod = s_fDodezaPeriod;
            m_fDodezaCommentDelay = 5.0f;
            TryLine(kDodeza, kDodezaKillLine, true);
        }
    }
    if (m_bDodezaOverheated && m_fDodezaCommentDelay <= 0.0f && m_bDodezaFiringThisFrame) {
        m_fDodezaCommentPeriod = s_fDodezaPeriod;
        m_fDodezaCommentDelay = 5.0f + 2.5f * Draw();
        TryLine(kDodeza, kDodezaOverheatLine, true, placed ? &chip.m_xPosition : nullptr);
    }
    // The loss is proportional to the score, so high scores fade faster: with a step of 0.1, a
    // score of 4 loses 0.1 * 0.075 * 4 = 0.03.
    m_fDodezaKillScore -= step * 0.075f * m_fDodezaKillScore;
    m_bDodezaKillThisFrame = false;
    if (m_bDodezaFiringThisFrame) {
        m_bDodezaFiringThisFrame = false;
        m_fDodezaHeat += (placed ? 50.0f : 15.0f) * step;
    } else {
        m_fDodezaHeat -= 10.0f * step;
    }
    m_fDodezaHeat = std::clamp(m_fDodezaHeat, 0.0f, kMaxHeat);
    // Separate on and off thresholds keep the state from flickering around one value; between them
    // the previous state stands.
    if (m_bDodezaOverheated && m_fDodezaHeat < kOverheatOff) {
        m_bDodezaOverheated = false;
    } else if (!m_bDodezaOverheated && m_fDodezaHeat > kOverheatOn) {
        m_bDodezaOverheated = true;
    }
}

void KX_AI_ChipBuddies::UpdateDazidi(float step) {
    if (m_fDazidiReloadTimer <= 0.0f) {
        const KX_ClientActor_Player* const player = FindClientPlayer();
        const KX_Weapon* const rifle = player != nullptr ? player->GetWeapon() : nullptr;
        const KX_Weapon* const underslung = player != nullptr ? player->GetUnderslungWeapon() : nullptr;
        if (rifle != nullptr && rifle->GetType() == kRifleType && rifle->IsReloading() &&
            (underslung == nullptr || !underslung->IsReloading())) {
            uint32_t carried = rifle->GetAmmoInInventory();
            uint32_t total = carried + rifle->GetAmmoInWeapon();
            uint32_t clip = rifle->GetClipSize();
            // With no rifle rounds carried, or a full rifle, the underslung weapon's counts decide
            // which line fits.
            if ((carried == 0 || rifle->GetAmmoInWeapon() >= clip) && underslung != nullptr) {
                total = underslung->GetAmmoInInventory() + underslung->GetAmmoInWeapon();
                clip = underslung->GetClipSize();
            }
            // The total includes rounds still loaded. With a clip of 30 and 10 loaded, 50 carried
            // makes 60 and gives the ordinary line; 20 carried makes 30, not above the clip, and
            // gives the last-clip line.
            if (total > clip) {
                TryLine(kDazidi, kDazidiReloadLine, true);
            } else {
                // The last clip: said whatever the chat level.
                TryLine(kDazidi, kDazidiLastClipLine, false);
            }
            // Charged whether or not the line got through, so one reload is not tried again every
            // frame.
            m_fDazidiReloadTimer += 5.0f;
        }
    }
    if (m_fDazidiMineKillDelay > 0.0f) {
        m_fDazidiMineKillDelay -= step;
        if (m_fDazidiMineKillDelay <= 0.0f) {
            TryLine(kDazidi, kDazidiMineKillLine, true);
        }
    }
}

void KX_AI_ChipBuddies::UpdateZoru(float step) {
    // The projectile list is walked every 0.5 rather than every frame. A match stretches the wait
    // to 10, so one throw does not bring a string of warnings.
    m_fZoruGrenadeScanTimer -= step;
    if (m_fZoruGrenadeScanTimer <= 0.0f) {
        m_fZoruGrenadeScanTimer = kGrenadeScanPeriod;
        const KX_ClientActor_Player* const player = FindClientPlayer();
        for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false);
             player != nullptr && !it.Done(); it.Next(false)) {
            const KX_ServerEntity_Projectile* const grenade = it.GetCurrent();
            if (grenade->GetClassification() != kFragGrenade || grenade->IsDestroyed()) {
                continue;
            }
            const KX_ServerEntity_Actor* const firer = KX_ServerEntity_Actor::FindEntity(grenade->GetFirerGuid());
            if (firer == nullptr || firer->IsDestroyed() ||
                KX_AI_Tactical_System::CharTypeToAllegiance(firer->GetCharType()) != 0) {
                continue;
            }
            const Tavik_Vector_3 offset = grenade->GetPosition() - player->GetCurrentPosition();
            const Tavik_Vector_3 velocity = UnitOrZero(grenade->GetVelocity());
            // Compares the flight direction with the direction from player to grenade. At 15 units
            // the squared distance is 225: over the 100 allowed for one flying straight away, so
            // no warning, but within the 400 for other courses.
            const float limit = velocity.Dot(UnitOrZero(offset)) > kAwayCosine ? kAwayWarningSq : kNearWarningSq;
            if (offset.Dot(offset) <= limit) {
                m_fZoruGrenadeScanTimer = kGrenadeScanAfterWarning;
                m_fZoruGrenadeWarningDelay = 1.0f;
                break;
            }
        }
    }
    if (m_fZoruGrenadeWarningDelay > 0.0f) {
        m_fZoruGrenadeWarningDelay -= step;
        if (m_fZoruGrenadeWarningDelay <= 0.0f) {
            TryLine(kZoru, kZoruGrenadeLine, false);
        }
    }
    if (m_fZoruHeadshotDelay > 0.0f) {
        m_fZoruHeadshotDelay -= step;
        if (m_fZoruHeadshotDelay <= 0.0f) {
            TryLine(kZoru, kZoruHeadshotLine, true);
        }
    }
}

void KX_AI_ChipBuddies::NPCDeath(uint32_t npcGuid, uint32_t weapon, bool headshot, bool friendly, bool killedByPlayer) {
    KX_AI_ChipBuddies* const self = s_pxThis;
    if (self == nullptr) {
        return;
    }
    // Returning here keeps a friendly killed by the player out of the kill score and the delayed
    // lines.
    if (friendly && killedByPlayer) {
        self->RandomSpeaker(kFriendlyKilledLines, false);
        return;
    }
    const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(npcGuid);
    // An NPC that can no longer be found still counts as a kill here; the headshot below needs the
    // NPC for its distance.
    if (npc == nullptr || KX_Entity_System::IsNorther(npc->GetCharType())) {
        if (weapon == kRifleWeapon) {
            self->m_fDodezaKillScore += 1.0f;
            self->m_bDodezaKillThisFrame = true;
        } else if (weapon == kMicroMineWeapon) {
            self->m_fDazidiMineKillDelay = 1.0f;
        }
    }
    if (headshot && killedByPlayer && npc != nullptr) {
        const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(self->m_uPlayerGuid);
        if (player != nullptr && player->GetPosition().SqdDistanceTo(npc->GetPosition()) > kHeadshotDistanceSq) {
            self->m_fZoruHeadshotDelay = 1.0f;
        }
    }
}

void KX_AI_ChipBuddies::ChipPlacementUpdate(bool placed, uint32_t chip, const Tavik_Vector_3* position) {
    KX_AI_ChipBuddies* const self = s_pxThis;
    if (self == nullptr || chip >= kNumChips) {
        return;
    }
    Chip& record = self->m_axChips[chip];
    // A placement without a position is treated as a removal, so FLAG_PLACED goes with a stored
    // position.
    if (!placed || position == nullptr) {
        record.m_uFlags &= ~FLAG_PLACED;
        return;
    }
    record.m_uFlags |= FLAG_PLACED;
    record.m_xPosition = *position;
    // Flag and position are recorded before this test, so a disabled chip is still known as placed
    // when it comes back; only its line is withheld.
    if ((record.m_uFlags & FLAG_SEEN_DISABLED) != 0) {
        return;
    }
    if (chip == kDodeza) {
        self->TryLine(kDodeza, kDodezaPlacedLine, true, &record.m_xPosition);
    } else if (chip == kZoru) {
        self->TryLine(kZoru, kZoruPlacedLine, false, &record.m_xPosition);
    }
}

void KX_AI_ChipBuddies::Event(uint32_t type, uint32_t parameter) {
    KX_AI_ChipBuddies* const self = s_pxThis;
    if (self == nullptr || KX_Settings::s_eGameType == 1) {
        return;
    }
    const KX_ClientActor_Player* const player = self->FindClientPlayer();
    if (player == nullptr) {
        return;
    }
    switch (type) {
        case EVENT_BARREL_ATTACHMENT:
            // The presence test comes first, so an absent chip does not use up its guaranteed
            // first line.
            if (self->IsWithPlayerNow(*player, kDodeza) && SaidOnceTest(self->m_bDodezaAttachmentLineSaid, 0.75f)) {
                self->TryLine(kDodeza, kDodezaAttachmentLine, true);
            }
            break;
        case EVENT_RIFLE_EMPTY:
            if (self->IsWithPlayerNow(*player, kDodeza) && SaidOnceTest(self->m_bDodezaOutOfAmmoLineSaid, 0.5f)) {
                self->TryLine(kDodeza, kDodezaOutOfAmmoLine, false);
            }
            break;
        case EVENT_HEALTH_PACK:
            if (self->IsWithPlayerNow(*player, kDazidi)) {
                self->TryLine(kDazidi, kDazidiHealthPackLine, true);
            }
            break;
        case EVENT_MINE_AIMING:
            if (self->IsWithPlayerNow(*player, kDazidi) && SaidOnceTest(self->m_bDazidiMineAimLineSaid, 0.75f)) {
                self->TryLine(kDazidi, kDazidiMineAimLine, true);
            }
            break;
        case EVENT_NEW_UPGRADE:
            if (self->IsWithPlayerNow(*player, kDazidi)) {
                self->TryLine(kDazidi, kDazidiUpgradeLine, false);
            }
            break;
        case EVENT_ZORU_ATTRACT:
            if (self->IsWithPlayerNow(*player, kZoru)) {
                // The attract works whatever the cooldown; only the line waits for it.
                KX_AI_System::ZoruAttract(parameter);
                self->TryLine(kZoru, kZoruAttractLine, false);
            }
            break;
        default: break;  // events above 5 name nothing
    }
}
