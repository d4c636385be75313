/*
 * Turns a point on the level into textured strips that lie on its collision polygons. AddDecal
 * looks up the type's template, builds a turned box around the point, gathers the polygons near it
 * and cuts each one that faces the normal with ClipPolyToPlane, one box face after another. What
 * is left gets texture coordinates from its place in the box and goes to the shared handler as a
 * strip, which Render draws later. Template setup and lookup pass through two replaceable hooks,
 * and Initialise runs the setup before it starts the console half.
 */
#include "engine/render/Tavik_Decal_System.h"

#include <cmath>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_GI_Solution.h"

Tavik_Decal_Handler Tavik_Decal_System::s_xHandler;

namespace {

constexpr float kPi = 3.14159265f;

// Null selects the game's own hook. Reset and Shutdown leave both pointers alone, so a replacement
// stays until SetProjectHooks is called again.
Tavik_Decal_System::SetupTemplatesFn s_pfnSetupTemplates = nullptr;
Tavik_Decal_System::GetDecalTemplateFn s_pfnGetDecalTemplate = nullptr;

void CallSetupTemplates() {
    if (s_pfnSetupTemplates != nullptr) {
        s_pfnSetupTemplates();
    } else {
        Tavik_Decal_System::Project_SetupTemplates();
    }
}

Tavik_Decal_Template* CallGetDecalTemplate(unsigned type) {
    return s_pfnGetDecalTemplate != nullptr ? s_pfnGetDecalTemplate(type)
                                            : Tavik_Decal_System::Project_GetDecalTemplate(type);
}

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// Where the edge from a (kept side, height ha) towards b crosses the plane.
Tavik_Vector_3 Crossing(const Tavik_Vector_3& a, const Tavik_Vector_3& b, float heightA,
                        const Tavik_Vector_3& normal) {
    // The edge runs from b to a, so along is a's height minus b's, and heightA / along is the
    // share of the way from a to b. With heights 1 and -3, along is 4 and t is 0.25: the crossing
    // lies a quarter of the way to b.
    const Tavik_Vector_3 edge = a - b;
    const float along = edge.Dot(normal);
    // The two ends lie on opposite sides, so along is not 0 in exact arithmetic; a zero from rounding
    // must not make a NaN, and the clamp keeps the crossing on the edge.
    const float t = along != 0.0f ? Clamp01(heightA / along) : 0.0f;
    return a - edge * t;
}

}  // namespace

// Only Initialise runs the setup hook, so a replacement for it has to be installed before that.
// Each pointer is tested alone: one hook may be replaced while the other stays the game's.
void Tavik_Decal_System::SetProjectHooks(SetupTemplatesFn setup, GetDecalTemplateFn getTemplate) {
    s_pfnSetupTemplates = setup;
    s_pfnGetDecalTemplate = getTemplate;
}

void Tavik_Decal_System::Initialise() {
    CallSetupTemplates();
    Platform_Initialise();
}

void Tavik_Decal_System::Reset() {
    s_xHandler.DestroyPlatformData();
    Platform_Reset();
}

void Tavik_Decal_System::Shutdown() {
    s_xHandler.DestroyPlatformData();
    Platform_Shutdown();
}

void Tavik_Decal_System::Render() { s_xHandler.Platform_Render(); }

unsigned Tavik_Decal_System::ClipPolyToPlane(const Tavik_Decal_Vertex* in, unsigned count, Tavik_Decal_Vertex* out,
                                             const Tavik_Vector_3& normal, float d) {
    // Each input corner emits at most two points, itself and one crossing, hence the capacity of 2
    // x count.
    return ClipPolyToPlane(in, count, out, 2 * count, normal, d);
}

// The two arrays must not overlap, because corners of in are still read after out has been
// written. Texture coordinates in out keep whatever they held.
unsigned Tavik_Decal_System::ClipPolyToPlane(const Tavik_Decal_Vertex* in, unsigned count, Tavik_Decal_Vertex* out,
                                             unsigned outCapacity, const Tavik_Vector_3& normal, float d) {
    if (in == nullptr || out == nullptr || count == 0) {
        return 0;
    }
    bool anyKept = false;
    for (unsigned index = 0; index < count && !anyKept; ++index) {
        anyKept = in[index].m_xPosition.Dot(normal) + d >= 0.0f;
    }
    if (!anyKept) {
        return 0;
    }

    unsigned written = 0;
    auto emit = [&](const Tavik_Vector_3& position) {
        // A polygon that is not convex can cross the plane more than twice; what does not fit the
        // caller's polygon is dropped rather than written past it.
        if (written < outCapacity) {
            out[written].m_xPosition = position;
            ++written;
        }
    };
    for (unsigned index = 0; index < count; ++index) {
        const unsigned previous = index == 0 ? count - 1 : index - 1;
        const Tavik_Vector_3& current = in[index].m_xPosition;
        const Tavik_Vector_3& before = in[previous].m_xPosition;
        const float heightCurrent = current.Dot(normal) + d;
        const float heightBefore = before.Dot(normal) + d;
        // A height of exactly 0 counts as inside. A corner on the plane that follows an outside
        // one is written twice, as its own crossing (t is 0) and as itself, so the count can
        // include coincident points.
        if (heightCurrent >= 0.0f) {
            if (heightBefore < 0.0f) {
                // The crossing goes out before the corner to keep the polygon's winding. Crossing
                // needs the kept end first, which is why the arguments swap in the leaving case
                // below.
                emit(Crossing(current, before, heightCurrent, normal));
            }
            emit(current);
        } else if (heightBefore >= 0.0f) {
            emit(Crossing(before, current, heightBefore, normal));
        }
    }
    return written;
}

// The normal must have unit length: it is the axis of the turning quaternion, it scales the box's
// depth, and its dot product is compared with the facing threshold.
void Tavik_Decal_System::AddDecal(const Tavik_Vector_3& position, const Tavik_Vector_3& normal, unsigned type,
                                  float size, float angle) {
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, normal);
    const Tavik_Decal_Template* const decalTemplate = CallGetDecalTemplate(type);
    if (decalTemplate == nullptr) {
        return;
    }

    // The surface axes are the frame's right and up columns: both lie across the normal.
    Tavik_Vector_3 right = orientation.GetColumn(0);
    Tavik_Vector_3 up = orientation.GetColumn(1);
    // A quaternion takes half the turning angle. A full turn is 2 pi, so its half is pi times the
    // random number, while the caller's angle is simply halved.
    const float halfAngle = (decalTemplate->m_uFlags & Tavik_Decal_Template::kFlagRandomRotation) != 0
                                ? kPi * Tavik_Random::s_xSharedGenerator.GetUniformFloat()
                                : angle * 0.5f;
    if (halfAngle != 0.0f) {
        const float sine = std::sin(halfAngle);
        const Tavik_Quat turn(normal.x * sine, normal.y * sine, normal.z * sine, std::cos(halfAngle));
        right = turn.Rotate(right);
        up = turn.Rotate(up);
    }

    // From here the three axes carry the box's half extents as their lengths, so a box corner is
    // the position plus or minus each of them.
    right *= decalTemplate->m_fHalfWidthFactor * size;
    up *= decalTemplate->m_fHalfHeightFactor * size;
    Tavik_Vector_3 out = normal * (decalTemplate->m_fHalfDepthFactor * size);
    Tavik_Bounding_Box box;
    box.minX = box.minY = box.minZ = 3.0e38f;
    box.maxX = box.maxY = box.maxZ = -3.0e38f;
    // The low three bits of corner pick the signs of right, up and out: corner 5 is +right, -up,
    // +out.
    for (int corner = 0; corner < 8; ++corner) {
        const Tavik_Vector_3 point = position + ((corner & 1) != 0 ? right : -right) + ((corner & 2) != 0 ? up : -up) +
                                     ((corner & 4) != 0 ? out : -out);
        box.minX = std::fmin(box.minX, point.x);
        box.maxX = std::fmax(box.maxX, point.x);
        box.minY = std::fmin(box.minY, point.y);
        box.maxY = std::fmax(box.maxY, point.y);
        box.minZ = std::fmin(box.minZ, point.z);
        box.maxZ = std::fmax(box.maxZ, point.z);
    }
    // Normalising gives back the half extents and leaves unit axes for the planes and the texture
    // mapping. The negated comparisons below also turn back a NaN.
    const float halfRight = right.Normalise();
    const float halfUp = up.Normalise();
    const float halfOut = out.Normalise();
    // A decal of no size, or a template without extents, has no box to clip to and would divide by 0.
    if (!(halfRight > 0.0f) || !(halfUp > 0.0f) || !(halfOut > 0.0f)) {
        return;
    }

    // The query takes the axis-aligned bounds of the turned box, so it can return polygons that
    // lie outside the box itself; the clipping below removes those.
    const int32_t polygonCount = Tavik_Dynamics_System::FindVisiblePolysInBoundingBox(box);
    if (polygonCount <= 0 || Tavik_Dynamics_System::s_pxCollisionPolysArray == nullptr) {
        return;
    }

    struct Face {
        Tavik_Vector_3 normal;
        float d;
    };
    const float alongRight = position.Dot(right);
    const float alongUp = position.Dot(up);
    const float alongOut = position.Dot(out);
    // Each normal points into the box, and the opposite faces bound one axis. With alongRight 10
    // and halfRight 2 the first face has d = -8 and keeps positions from 8 up along right, the
    // second has d = 12 and keeps those up to 12.
    const Face faces[6] = {
        {right, halfRight - alongRight}, {-right, halfRight + alongRight}, {up, halfUp - alongUp},
        {-up, halfUp + alongUp},         {out, halfOut - alongOut},        {-out, halfOut + alongOut},
    };

    for (int32_t polygon = 0; polygon < polygonCount; ++polygon) {
        const Tavik_Collision_Poly& triangle = Tavik_Dynamics_System::s_pxCollisionPolysArray[polygon];
        if (!(normal.Dot(triangle.m_xNormal) > kFacingThreshold)) {
            continue;
        }
        Tavik_Decal_Vertex scratch[2][kMaxClipVertices];
        unsigned count = 3;
        for (unsigned corner = 0; corner < 3; ++corner) {
            scratch[0][corner].m_xPosition = triangle.m_axVertex[corner];
        }
        // The two scratch polygons swap roles after each face, so current names the latest result
        // and the clipper never reads the array it writes.
        int current = 0;
        for (const Face& face : faces) {
            count = ClipPolyToPlane(scratch[current], count, scratch[1 - current], kMaxClipVertices, face.normal,
                                    face.d);
            current = 1 - current;
            if (count == 0) {
                break;
            }
        }
        if (count < 3) {
            continue;
        }

        Tavik_RGBA colour(1.0f, 1.0f, 1.0f, 1.0f);
        if ((decalTemplate->m_uFlags & Tavik_Decal_Template::kFlagLit) != 0) {
            // The light is taken at the decal's own point and normal, not the polygon's, so the
            // strips of one decal are tinted alike.
            Tavik_GI_Solution::s_xHandler.CalculateDiffuseAtPoint(colour, position, normal, false);
            colour.a = 1.0f;
        }

        Tavik_Decal_Vertex* const clipped = scratch[current];
        for (unsigned corner = 0; corner < count; ++corner) {
            // The offset along right runs from -halfRight to halfRight and maps to 0..1 before the
            // template's scale and offset apply: with halfRight 2, an offset of 1 gives 0.75.
            // Depth along the normal plays no part, so the picture is projected straight along it.
            const Tavik_Vector_3 offset = clipped[corner].m_xPosition - position;
            clipped[corner].m_fS = decalTemplate->m_fSOffset +
                                   decalTemplate->m_fSScale * (0.5f + 0.5f * offset.Dot(right) / halfRight);
            clipped[corner].m_fT =
                decalTemplate->m_fTOffset + decalTemplate->m_fTScale * (0.5f + 0.5f * offset.Dot(up) / halfUp);
        }

        // Fan order to strip order: 0, 1, n-1, 2, n-2, ...
        Tavik_Decal_Vertex strip[kMaxClipVertices];
        // For five corners the order is 0, 1, 4, 2, 3, giving the triangles 0-1-4, 1-4-2 and
        // 4-2-3. The two indices close in from both ends, so each corner is used once.
        unsigned low = 1;
        unsigned high = count - 1;
        strip[0] = clipped[0];
        for (unsigned taken = 1; taken < count; ++taken) {
            strip[taken] = (taken & 1) != 0 ? clipped[low++] : clipped[high--];
        }
        s_xHandler.Platform_AddStrip(strip, count, colour, decalTemplate);
    }
}
