#pragma once
// The OpenGL API the device is written against: OpenGL 3.3 core through libepoxy
// natively, OpenGL ES 3.0 (WebGL 2) in the browser. The device uses only what both share;
// the few differences are named here so that the code reads the same on both.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define SALTO_GLES 1
#else
#include <epoxy/gl.h>
#define SALTO_GLES 0
#endif

namespace salto::gl {

/// True when the device draws through OpenGL ES 3.0 / WebGL 2.
constexpr bool kEs = SALTO_GLES != 0;

}  // namespace salto::gl
