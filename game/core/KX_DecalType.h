// The game's decal kinds: the index of each decal template.
#pragma once

enum KX_DECALTYPE : unsigned {
    KX_DECALTYPE_BULLET_HOLE = 0,  // general impacts
    KX_DECALTYPE_BLOOD = 1,        // hits on characters
    KX_DECALTYPE_SCORCH = 2,       // the beam weapon
    KX_DECALTYPE_FOOTPRINT = 3,
    KX_DECALTYPE_COUNT = 4,
};
