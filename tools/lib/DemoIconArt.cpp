#include "tools/lib/DemoIconArt.h"

#include <cmath>

namespace tools {

namespace {

using Colour = IconCanvas::Colour;

constexpr Colour kWhite = {255, 255, 255, 255};
constexpr Colour kButtonFace = {232, 232, 236, 255};
constexpr Colour kButtonRim = {96, 100, 112, 255};
constexpr Colour kButtonMark = {28, 30, 40, 255};
constexpr Colour kPadGrey = {104, 108, 120, 255};
// The pad's cross in a hint: printed over the level with no plate, so a light cross in a dark rim, which
// reads over a bright wall and a dark corridor alike (a plain grey one vanished on a grey-pink wall).
constexpr Colour kPadFace = {172, 176, 188, 255};
constexpr Colour kBarOff = {70, 72, 80, 255};
constexpr Colour kGreen = {90, 210, 90, 255};
constexpr Colour kAmber = {240, 190, 50, 255};
constexpr Colour kRed = {225, 60, 50, 255};
constexpr float kPi = 3.14159265f;

void RoundButton(IconCanvas& canvas, float radius, char mark) {
    canvas.Disc(0.5f, 0.5f, radius, kButtonRim);
    canvas.Disc(0.5f, 0.5f, radius - 0.07f, kButtonFace);
    const float half = radius * 0.5f;
    canvas.Letter(mark, 0.5f - half * 0.75f, 0.5f - half, 0.5f + half * 0.75f, 0.5f + half, kButtonMark);
}

void FlatButton(IconCanvas& canvas, float left, float top, float right, float bottom, char mark) {
    canvas.Box(left, top, right, bottom, kButtonRim);
    canvas.Box(left + 0.07f, top + 0.07f, right - 0.07f, bottom - 0.07f, kButtonFace);
    const float height = (bottom - top) * 0.6f;
    const float middle = (top + bottom) * 0.5f;
    canvas.Letter(mark, 0.5f - height * 0.36f, middle - height * 0.5f, 0.5f + height * 0.36f, middle + height * 0.5f,
                  kButtonMark);
}

// The pad's cross in its dark rim (a tenth of the cross, over a pixel and a half), the arm towards (dx, dy)
// lit with an arrow head in it. The cross keeps an eighth of the cell clear all round, two texels: texts
// set their lines a cell apart, and a cross reaching the cell's top touched the foot of the line above.
void Pad(IconCanvas& canvas, float dx, float dy) {
    constexpr float kMargin = 0.125f;
    // From the cross's own units (0 to 1 across it) to the cell's.
    const auto at = [](float unit) { return kMargin + unit * (1.0f - 2.0f * kMargin); };
    constexpr float kRim = 0.1f;
    canvas.Box(at(0.36f - kRim), at(0.0f), at(0.64f + kRim), at(1.0f), kButtonMark);
    canvas.Box(at(0.0f), at(0.36f - kRim), at(1.0f), at(0.64f + kRim), kButtonMark);
    canvas.Box(at(0.36f), at(kRim), at(0.64f), at(1.0f - kRim), kPadFace);
    canvas.Box(at(kRim), at(0.36f), at(1.0f - kRim), at(0.64f), kPadFace);
    const float armLeft = dx < 0.0f ? kRim : dx > 0.0f ? 0.64f : 0.36f;
    const float armRight = dx < 0.0f ? 0.36f : dx > 0.0f ? 1.0f - kRim : 0.64f;
    const float armTop = dy < 0.0f ? kRim : dy > 0.0f ? 0.64f : 0.36f;
    const float armBottom = dy < 0.0f ? 0.36f : dy > 0.0f ? 1.0f - kRim : 0.64f;
    canvas.Box(at(armLeft), at(armTop), at(armRight), at(armBottom), kAmber);
    // The arrow head points out of the cross along the lit arm.
    const float tipX = 0.5f + dx * 0.36f;
    const float tipY = 0.5f + dy * 0.36f;
    const float baseX = 0.5f + dx * 0.16f;
    const float baseY = 0.5f + dy * 0.16f;
    canvas.Triangle(at(tipX), at(tipY), at(baseX - dy * 0.14f), at(baseY - dx * 0.14f), at(baseX + dy * 0.14f),
                    at(baseY + dx * 0.14f), kButtonMark);
}

void Headset(IconCanvas& canvas) {
    canvas.Fill(
        [](float x, float y) {
            const float distance = std::hypot(x - 0.5f, y - 0.5f);
            return y <= 0.5f && distance >= 0.3f && distance <= 0.4f;
        },
        kWhite);
    canvas.Box(0.06f, 0.42f, 0.24f, 0.74f, kWhite);
    canvas.Box(0.76f, 0.42f, 0.94f, 0.74f, kWhite);
    canvas.Line(0.2f, 0.74f, 0.45f, 0.88f, 0.08f, kWhite);
}

void Bars(IconCanvas& canvas, int lit, const Colour& colour) {
    for (int bar = 0; bar < 4; ++bar) {
        const float left = 0.08f + 0.23f * static_cast<float>(bar);
        const float top = 0.7f - 0.18f * static_cast<float>(bar);
        canvas.Box(left, top, left + 0.16f, 0.92f, bar < lit ? colour : kBarOff);
    }
}

// A grenade's body with its lever and ring.
void Grenade(IconCanvas& canvas) {
    canvas.Disc(0.5f, 0.6f, 0.3f, kWhite);
    canvas.Box(0.4f, 0.18f, 0.6f, 0.34f, kWhite);
    canvas.Line(0.6f, 0.22f, 0.8f, 0.42f, 0.08f, kWhite);
    canvas.Ring(0.32f, 0.2f, 0.06f, 0.11f, kWhite);
}

}  // namespace

void DemoIconArt::ButtonA(IconCanvas& canvas) { RoundButton(canvas, 0.47f, 'A'); }
void DemoIconArt::ButtonB(IconCanvas& canvas) {
    // The trigger under the remote: taller than wide, rounded at the bottom.
    canvas.Fill(IconCanvas::BoxShape(0.2f, 0.04f, 0.8f, 0.66f), kButtonRim);
    canvas.Disc(0.5f, 0.64f, 0.3f, kButtonRim);
    canvas.Fill(IconCanvas::BoxShape(0.27f, 0.11f, 0.73f, 0.64f), kButtonFace);
    canvas.Disc(0.5f, 0.64f, 0.23f, kButtonFace);
    canvas.Letter('B', 0.36f, 0.28f, 0.64f, 0.72f, kButtonMark);
}
void DemoIconArt::ButtonC(IconCanvas& canvas) { RoundButton(canvas, 0.38f, 'C'); }
void DemoIconArt::ButtonZ(IconCanvas& canvas) { FlatButton(canvas, 0.06f, 0.18f, 0.94f, 0.82f, 'Z'); }
void DemoIconArt::Button1(IconCanvas& canvas) { RoundButton(canvas, 0.44f, '1'); }
void DemoIconArt::Button2(IconCanvas& canvas) { RoundButton(canvas, 0.44f, '2'); }
void DemoIconArt::ButtonPlus(IconCanvas& canvas) { RoundButton(canvas, 0.4f, '+'); }
void DemoIconArt::ButtonMinus(IconCanvas& canvas) { RoundButton(canvas, 0.4f, '-'); }

void DemoIconArt::PadUp(IconCanvas& canvas) { Pad(canvas, 0.0f, -1.0f); }
void DemoIconArt::PadRight(IconCanvas& canvas) { Pad(canvas, 1.0f, 0.0f); }
void DemoIconArt::PadDown(IconCanvas& canvas) { Pad(canvas, 0.0f, 1.0f); }
void DemoIconArt::PadLeft(IconCanvas& canvas) { Pad(canvas, -1.0f, 0.0f); }

void DemoIconArt::Stick(IconCanvas& canvas) {
    // The Nunchuk's stick seen from above: its well, the stick's cap and the four ways it moves.
    canvas.Ring(0.5f, 0.5f, 0.3f, 0.38f, kPadGrey);
    canvas.Disc(0.5f, 0.5f, 0.2f, kWhite);
    canvas.Triangle(0.5f, 0.0f, 0.42f, 0.1f, 0.58f, 0.1f, kWhite);
    canvas.Triangle(0.5f, 1.0f, 0.42f, 0.9f, 0.58f, 0.9f, kWhite);
    canvas.Triangle(0.0f, 0.5f, 0.1f, 0.42f, 0.1f, 0.58f, kWhite);
    canvas.Triangle(1.0f, 0.5f, 0.9f, 0.42f, 0.9f, 0.58f, kWhite);
}

void DemoIconArt::Twist(IconCanvas& canvas) {
    // Most of a circle, turning clockwise, with an arrow head at its end.
    canvas.Fill(
        [](float x, float y) {
            const float distance = std::hypot(x - 0.5f, y - 0.5f);
            const float angle = std::atan2(y - 0.5f, x - 0.5f);
            return distance >= 0.26f && distance <= 0.38f && angle > -0.75f * kPi && angle < 0.55f * kPi;
        },
        kWhite);
    canvas.Triangle(0.14f, 0.18f, 0.44f, 0.1f, 0.3f, 0.4f, kWhite);
}

void DemoIconArt::Communicator(IconCanvas& canvas) { Headset(canvas); }
void DemoIconArt::CommunicatorOn(IconCanvas& canvas) {
    Headset(canvas);
    canvas.Disc(0.5f, 0.88f, 0.1f, kWhite);
    canvas.Fill(
        [](float x, float y) {
            const float distance = std::hypot(x - 0.5f, y - 0.88f);
            return x > 0.62f && distance >= 0.2f && distance <= 0.26f;
        },
        kWhite);
}
void DemoIconArt::CommunicatorMuted(IconCanvas& canvas) {
    Headset(canvas);
    canvas.Cut(IconCanvas::LineShape(0.1f, 0.1f, 0.9f, 0.9f, 0.2f));
    canvas.Line(0.1f, 0.1f, 0.9f, 0.9f, 0.09f, kWhite);
}

void DemoIconArt::QualityExcellent(IconCanvas& canvas) { Bars(canvas, 4, kGreen); }
void DemoIconArt::QualityGood(IconCanvas& canvas) { Bars(canvas, 3, kGreen); }
void DemoIconArt::QualityOk(IconCanvas& canvas) { Bars(canvas, 2, kAmber); }
void DemoIconArt::QualityPoor(IconCanvas& canvas) { Bars(canvas, 1, kRed); }

void DemoIconArt::Rifle(IconCanvas& canvas) {
    canvas.Box(0.22f, 0.4f, 0.78f, 0.52f, kWhite);        // the body
    canvas.Box(0.78f, 0.43f, 0.98f, 0.48f, kWhite);       // the barrel
    canvas.Triangle(0.02f, 0.58f, 0.24f, 0.4f, 0.24f, 0.56f, kWhite);  // the stock
    canvas.Box(0.34f, 0.52f, 0.44f, 0.72f, kWhite);       // the grip
    canvas.Box(0.54f, 0.52f, 0.64f, 0.68f, kWhite);       // the magazine
}

void DemoIconArt::Shotgun(IconCanvas& canvas) {
    canvas.Box(0.24f, 0.38f, 0.7f, 0.54f, kWhite);
    canvas.Box(0.7f, 0.4f, 0.94f, 0.5f, kWhite);
    canvas.Box(0.66f, 0.5f, 0.86f, 0.6f, kWhite);  // the pump
    canvas.Triangle(0.04f, 0.62f, 0.26f, 0.38f, 0.26f, 0.56f, kWhite);
    canvas.Box(0.32f, 0.54f, 0.42f, 0.74f, kWhite);
}

void DemoIconArt::Sniper(IconCanvas& canvas) {
    canvas.Box(0.18f, 0.46f, 0.7f, 0.56f, kWhite);
    canvas.Box(0.7f, 0.48f, 1.0f, 0.53f, kWhite);
    canvas.Box(0.34f, 0.3f, 0.64f, 0.4f, kWhite);  // the scope
    canvas.Box(0.42f, 0.4f, 0.46f, 0.46f, kWhite);
    canvas.Triangle(0.0f, 0.62f, 0.2f, 0.46f, 0.2f, 0.58f, kWhite);
    canvas.Box(0.3f, 0.56f, 0.38f, 0.74f, kWhite);
}

void DemoIconArt::Mortar(IconCanvas& canvas) {
    canvas.Line(0.28f, 0.78f, 0.74f, 0.22f, 0.2f, kWhite);  // the tube
    canvas.Box(0.08f, 0.84f, 0.6f, 0.94f, kWhite);          // the base plate
    canvas.Line(0.56f, 0.5f, 0.82f, 0.9f, 0.07f, kWhite);   // the leg
}

void DemoIconArt::Beam(IconCanvas& canvas) {
    canvas.Box(0.04f, 0.42f, 0.56f, 0.56f, kWhite);
    canvas.Triangle(0.02f, 0.64f, 0.16f, 0.42f, 0.16f, 0.56f, kWhite);
    canvas.Box(0.24f, 0.56f, 0.32f, 0.72f, kWhite);
    // The beam: a zigzag out of the muzzle.
    canvas.Line(0.56f, 0.49f, 0.7f, 0.38f, 0.07f, kWhite);
    canvas.Line(0.7f, 0.38f, 0.8f, 0.58f, 0.07f, kWhite);
    canvas.Line(0.8f, 0.58f, 0.96f, 0.44f, 0.07f, kWhite);
}

void DemoIconArt::Vizaz(IconCanvas& canvas) {
    // A rocket climbing to the right.
    canvas.Line(0.22f, 0.78f, 0.64f, 0.36f, 0.2f, kWhite);
    canvas.Triangle(0.92f, 0.08f, 0.58f, 0.26f, 0.74f, 0.42f, kWhite);
    canvas.Triangle(0.1f, 0.6f, 0.3f, 0.6f, 0.3f, 0.78f, kWhite);
    canvas.Triangle(0.4f, 0.9f, 0.4f, 0.7f, 0.22f, 0.7f, kWhite);
}

void DemoIconArt::Frag(IconCanvas& canvas) {
    Grenade(canvas);
    // Its segments.
    canvas.Cut(IconCanvas::BoxShape(0.2f, 0.58f, 0.8f, 0.62f));
    canvas.Cut(IconCanvas::BoxShape(0.48f, 0.32f, 0.52f, 0.9f));
}

void DemoIconArt::Scrambler(IconCanvas& canvas) {
    canvas.Disc(0.5f, 0.55f, 0.2f, kWhite);
    canvas.Box(0.42f, 0.25f, 0.58f, 0.36f, kWhite);
    // Waves going out from it.
    canvas.Fill(
        [](float x, float y) {
            const float distance = std::hypot(x - 0.5f, y - 0.55f);
            return std::fabs(x - 0.5f) > 0.22f && ((distance >= 0.3f && distance <= 0.36f) ||
                                                   (distance >= 0.42f && distance <= 0.48f));
        },
        kWhite);
}

void DemoIconArt::Sticky(IconCanvas& canvas) {
    canvas.Disc(0.5f, 0.48f, 0.28f, kWhite);
    canvas.Box(0.42f, 0.1f, 0.58f, 0.22f, kWhite);
    // Drips hanging from it.
    canvas.Line(0.32f, 0.7f, 0.32f, 0.86f, 0.09f, kWhite);
    canvas.Line(0.5f, 0.74f, 0.5f, 0.94f, 0.09f, kWhite);
    canvas.Line(0.68f, 0.7f, 0.68f, 0.82f, 0.09f, kWhite);
}

void DemoIconArt::Incendiary(IconCanvas& canvas) {
    // A flame.
    canvas.Disc(0.5f, 0.66f, 0.26f, kWhite);
    canvas.Triangle(0.5f, 0.04f, 0.25f, 0.6f, 0.75f, 0.6f, kWhite);
    canvas.Triangle(0.78f, 0.2f, 0.6f, 0.62f, 0.76f, 0.62f, kWhite);
    canvas.Cut(IconCanvas::DiscShape(0.5f, 0.74f, 0.1f));
}

void DemoIconArt::Health(IconCanvas& canvas) {
    canvas.Box(0.36f, 0.1f, 0.64f, 0.9f, kWhite);
    canvas.Box(0.1f, 0.36f, 0.9f, 0.64f, kWhite);
}

void DemoIconArt::Radar(IconCanvas& canvas) {
    canvas.Ring(0.5f, 0.5f, 0.38f, 0.46f, kWhite);
    canvas.Ring(0.5f, 0.5f, 0.18f, 0.24f, kWhite);
    canvas.Line(0.5f, 0.5f, 0.82f, 0.22f, 0.08f, kWhite);
    canvas.Disc(0.32f, 0.66f, 0.06f, kWhite);
}

void DemoIconArt::Pack(IconCanvas& canvas) {
    canvas.Box(0.22f, 0.26f, 0.78f, 0.92f, kWhite);
    canvas.Ring(0.5f, 0.26f, 0.1f, 0.17f, kWhite);
    canvas.Cut(IconCanvas::BoxShape(0.3f, 0.44f, 0.7f, 0.48f));
    canvas.Cut(IconCanvas::BoxShape(0.3f, 0.6f, 0.7f, 0.74f));
    canvas.Box(0.34f, 0.62f, 0.66f, 0.72f, kWhite);
}

void DemoIconArt::MineTrigger(IconCanvas& canvas) {
    // A mine and the signal that sets it off.
    canvas.Box(0.14f, 0.66f, 0.86f, 0.86f, kWhite);
    canvas.Box(0.4f, 0.56f, 0.6f, 0.66f, kWhite);
    canvas.Fill(
        [](float x, float y) {
            const float distance = std::hypot(x - 0.5f, y - 0.5f);
            return y < 0.42f && ((distance >= 0.14f && distance <= 0.2f) || (distance >= 0.3f && distance <= 0.36f));
        },
        kWhite);
}

void DemoIconArt::Arrow(IconCanvas& canvas) {
    canvas.Box(0.1f, 0.4f, 0.56f, 0.6f, kWhite);
    canvas.Triangle(0.92f, 0.5f, 0.52f, 0.16f, 0.52f, 0.84f, kWhite);
}

void DemoIconArt::Cursor(IconCanvas& canvas) {
    canvas.Triangle(0.2f, 0.06f, 0.2f, 0.8f, 0.76f, 0.58f, kWhite);
    canvas.Line(0.4f, 0.56f, 0.6f, 0.94f, 0.14f, kWhite);
}

void DemoIconArt::Key(IconCanvas& canvas) {
    canvas.Ring(0.28f, 0.5f, 0.1f, 0.22f, kWhite);
    canvas.Box(0.48f, 0.44f, 0.94f, 0.56f, kWhite);
    canvas.Box(0.74f, 0.56f, 0.82f, 0.72f, kWhite);
    canvas.Box(0.86f, 0.56f, 0.94f, 0.68f, kWhite);
}

void DemoIconArt::Ready(IconCanvas& canvas) {
    canvas.Line(0.12f, 0.54f, 0.4f, 0.82f, 0.16f, kGreen);
    canvas.Line(0.4f, 0.82f, 0.9f, 0.2f, 0.16f, kGreen);
}

void DemoIconArt::NotReady(IconCanvas& canvas) {
    canvas.Line(0.16f, 0.16f, 0.84f, 0.84f, 0.16f, kRed);
    canvas.Line(0.84f, 0.16f, 0.16f, 0.84f, 0.16f, kRed);
}

void DemoIconArt::PageRead(IconCanvas& canvas) {
    // The page's outline, and a tick over it.
    canvas.Box(0.16f, 0.06f, 0.78f, 0.94f, kWhite);
    canvas.Cut(IconCanvas::BoxShape(0.24f, 0.14f, 0.7f, 0.86f));
    canvas.Line(0.3f, 0.52f, 0.46f, 0.7f, 0.12f, kWhite);
    canvas.Line(0.46f, 0.7f, 0.9f, 0.22f, 0.12f, kWhite);
}

void DemoIconArt::PageUnread(IconCanvas& canvas) {
    // A whole page with its corner turned and lines of writing on it.
    canvas.Box(0.18f, 0.06f, 0.82f, 0.94f, kWhite);
    canvas.Cut(IconCanvas::TriangleShape(0.62f, 0.06f, 0.82f, 0.06f, 0.82f, 0.26f));
    for (const float line : {0.36f, 0.52f, 0.68f}) {
        canvas.Cut(IconCanvas::BoxShape(0.3f, line, 0.7f, line + 0.06f));
    }
}

void DemoIconArt::PageLocked(IconCanvas& canvas) {
    canvas.Fill(
        [](float x, float y) {
            const float distance = std::hypot(x - 0.5f, y - 0.42f);
            return y <= 0.46f && distance >= 0.16f && distance <= 0.26f;
        },
        kWhite);
    canvas.Box(0.2f, 0.44f, 0.8f, 0.92f, kWhite);
    canvas.Cut(IconCanvas::DiscShape(0.5f, 0.62f, 0.07f));
    canvas.Cut(IconCanvas::BoxShape(0.47f, 0.62f, 0.53f, 0.8f));
}

}  // namespace tools
