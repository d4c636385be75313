// A server half's client half on this console: the one of the same GUID on the client class's list, unless
// it is already marked destroyed.
#pragma once

#include <cstdint>

// Twin has a static s_xList of its instances keyed by GUID; null when there is none or it is going.
template <class Twin>
Twin* KX_FindLiveTwin(uint32_t guid) {
    Twin* const twin = Twin::s_xList.FindObject(guid);
    return twin != nullptr && !twin->IsDestroyed() ? twin : nullptr;
}
