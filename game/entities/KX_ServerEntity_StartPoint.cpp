#include "game/entities/KX_ServerEntity_StartPoint.h"

KX_ServerEntity_StartPoint::KX_ServerEntity_StartPoint(uint32_t uGuid)
    : Tavik_ServerEntity_StartPoint(uGuid, kClassification) {
}
