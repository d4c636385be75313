// Wires the screens drawn over the graphics back end (the start-up strap reminder and the HOME-button
// menu) into its screen hooks. It sits above all of them, so the back end below never calls up: the
// renderer's platform start-up installs these before the back end starts, and so does every test that
// brings the back end up by itself.
#pragma once

class Tavik_GX_Screens {
public:
    static void Install();
};
