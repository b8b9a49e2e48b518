/* The Ogg Vorbis decoder of libstb-dev, compiled once into the library. */
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>
