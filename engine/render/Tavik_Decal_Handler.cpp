/*
 * Frees the handler's data object; the cleared pointer makes repeated calls harmless.
 */
#include "engine/render/Tavik_Decal_Handler.h"

void Tavik_Decal_Handler::DestroyPlatformData() {
    delete m_pxPlatformData;
    m_pxPlatformData = nullptr;
}
