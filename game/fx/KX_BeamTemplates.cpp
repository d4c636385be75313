#include "game/fx/KX_BeamTemplates.h"

// Radii and speeds in world units; colours r, g, b, a. A death colour not given equals the birth colour.
Tavik_Beam_Template KX_BeamTemplates::s_axTemplates[kNumTemplates] = {
    // default weapon tracer
    {0.06f, 0.06f, 65.0f, 65.0f, 0.0f, 0x3BD1EFE4u, -1,
     {1.0f, 0.0f, 0.0f, 0.7f}, {1.0f, 1.0f, 0.5f, 0.7f},
     {1.0f, 0.0f, 0.0f, 0.7f}, {1.0f, 1.0f, 0.5f, 0.7f}},
    // Gala rifle tracer
    {0.05f, 0.05f, 60.0f, 60.0f, 0.0f, 0x3BD1EFE4u, -1,
     {1.0f, 0.0f, 0.0f, 0.8f}, {1.0f, 1.0f, 0.5f, 0.8f},
     {1.0f, 0.0f, 0.0f, 0.8f}, {1.0f, 1.0f, 0.4f, 0.8f}},
    // assault rifle and armour cannon tracer
    {0.07f, 0.07f, 70.0f, 70.0f, 0.0f, 0x3BD1EFE4u, -1,
     {1.0f, 0.0f, 0.0f, 0.6f}, {1.0f, 1.0f, 0.5f, 0.6f},
     {1.0f, 0.0f, 0.0f, 0.6f}, {1.0f, 1.0f, 0.5f, 0.6f}},
    // Dodeza rifle tracer
    {0.05f, 0.07f, 100.0f, 100.0f, 0.0f, 0x3BD1EFE4u, -1,
     {1.0f, 0.969f, 0.631f, 0.3f}, {1.0f, 0.969f, 0.631f, 0.3f},
     {1.0f, 0.831f, 0.38f, 0.3f}, {1.0f, 0.831f, 0.38f, 0.3f}},
    // Rivu sniper, thick aim beam
    {0.065f, 0.065f, 0.0f, 0.0f, 1.3f, 0x5F540AABu, -1,
     {1.0f, 0.0f, 0.0f, 0.6f}, {1.0f, 0.0f, 0.0f, 0.6f},
     {1.0f, 0.0f, 0.0f, 0.6f}, {1.0f, 0.0f, 0.0f, 0.6f}},
    // Rivu sniper, thin aim beam
    {0.0125f, 0.0125f, 0.0f, 0.0f, 1.3f, 0x5F540AABu, -1,
     {1.0f, 0.5f, 0.5f, 0.6f}, {1.0f, 0.5f, 0.5f, 0.6f},
     {1.0f, 0.5f, 0.5f, 0.6f}, {1.0f, 0.5f, 0.5f, 0.6f}},
    // Divuro, thick aim beam
    {0.065f, 0.065f, 0.0f, 0.0f, 1.3f, 0x5F540AABu, -1,
     {0.0f, 1.0f, 0.0f, 0.4f}, {0.0f, 1.0f, 0.0f, 0.4f},
     {0.0f, 1.0f, 0.0f, 0.4f}, {0.0f, 1.0f, 0.0f, 0.4f}},
    // Divuro, thin aim beam
    {0.0125f, 0.0125f, 0.0f, 0.0f, 1.3f, 0x5F540AABu, -1,
     {0.5f, 1.0f, 0.5f, 0.6f}, {0.5f, 1.0f, 0.5f, 0.6f},
     {0.5f, 1.0f, 0.5f, 0.6f}, {0.5f, 1.0f, 0.5f, 0.6f}},
    // pill box beam
    {0.045f, 0.045f, 0.0f, 0.0f, 1.3f, 0x5F540AABu, -1,
     {1.0f, 0.25f, 0.25f, 0.8f}, {1.0f, 0.25f, 0.25f, 0.0f},
     {1.0f, 0.25f, 0.25f, 0.8f}, {1.0f, 0.25f, 0.25f, 0.0f}},
    // decap launcher beams
    {0.05f, 0.05f, 0.0f, 0.0f, 0.0f, 0x8B4608A7u, -1,
     {0.0f, 0.5f, 1.0f, 1.0f}, {0.0f, 0.5f, 1.0f, 0.0f},
     {0.0f, 0.5f, 1.0f, 0.0f}, {0.0f, 0.5f, 1.0f, 0.0f}},
    // electric arc, first segment
    {0.6f, 0.6f, 0.0f, 0.0f, 1.0f, 0x5EB41E14u, -1,
     {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
     {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    // electric arc, second segment
    {0.6f, 0.6f, 0.0f, 0.0f, 1.0f, 0x5EC23595u, -1,
     {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
     {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    // electric arc, third segment
    {0.6f, 0.6f, 0.0f, 0.0f, 1.0f, 0x5ED04D16u, -1,
     {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
     {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
};
