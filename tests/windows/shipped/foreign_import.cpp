// A program that imports a DLL outside the shipped files' list (opengl32.dll): the PE check
// must name it.
#include <windows.h>
#include <GL/gl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return glGetError() == GL_NO_ERROR ? 0 : 1; }
