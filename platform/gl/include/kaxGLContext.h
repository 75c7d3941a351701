// What a renderer needs of the window system around its OpenGL context: which context is current
// (to tie GL objects to it) and bitmap-font display lists from the system font.
#ifndef KAX_PLATFORM_GLCONTEXT_H
#define KAX_PLATFORM_GLCONTEXT_H

// The OpenGL context current on this thread (EGL or GLX), or null when none is.
void* kaxCurrentGLContext();

// Builds `count` display lists starting at `listBase`, one per character code from `first`, each
// drawing the character's bitmap at the raster position and advancing it, from the GDI's system
// font (the stock SYSTEM_FONT). 0 on success, 1 when no font is available (the lists are then empty
// lists that only exist).
int kaxBuildSystemFontLists(unsigned first, unsigned count, unsigned listBase);

#endif
