// Entry point of the game: one application object for the whole process; no command line is read.

#include "game/GameApp.h"

int main() {
    CGameApp app;
    if (gfx::Failed(app.Create())) return 0;
    return app.Run();
}
