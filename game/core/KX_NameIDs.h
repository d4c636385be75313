// The ids of the few names whose key in the game's data is not the hash of the name's own text: the
// backpack and helmet attachments (and their markers and models), the skins that share them, and the
// troop dropship's skins. Every lookup and every registration uses these values; hashing the text at
// run time would give a different id and the lookup would never find what was registered.
#pragma once

#include <cstdint>

namespace KX_NameID {

inline constexpr uint32_t kDazidi = 0xACC24C52u;       // "dazidi" / "Dazidi": backpack attachment, marker, model
inline constexpr uint32_t kDazidiRest = 0x3E2AABA1u;   // "dazidi_rest": the backpack's resting clip
inline constexpr uint32_t kZoru = 0x0030CF3Eu;         // "zoru": helmet attachment, marker, model
inline constexpr uint32_t kGIZoru = 0x013A387Bu;       // "GI_Zoru": the multiplayer skin
inline constexpr uint32_t kRivu = 0x0033AFC3u;         // "rivu": skin
inline constexpr uint32_t kRivuSarge = 0x24725446u;    // "rivu_sarge": skin
inline constexpr uint32_t kDovure = 0xBC234B98u;       // "dovure": skin
inline constexpr uint32_t kRivuHeavySupportArmour = 0xE6DC9754u;  // "Rivu_Heavy_Support_Armour": skin
inline constexpr uint32_t kVirud = 0x05EDB3FAu;        // "virud": the troop dropship's skin
inline constexpr uint32_t kAttackVirud = 0x317F2F43u;  // "Attack_Virud": skin
inline constexpr uint32_t kTraitorVirud = 0x8D76F2ACu; // "Traitor_Virud": skin

}  // namespace KX_NameID
