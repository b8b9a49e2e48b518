// The car's vertex shader exactly as the scene assembles it (362 bytes).
#pragma once

// A vs.1.0 program kept as one string for the assembler tests. It transforms v0 by c4 into oPos
// and scales the dot product of v3 (through c8) with the direction to c13 into oD0. It copies v7
// to oT0 and writes into oT1 the direction to c2 mirrored about the transformed v3.
inline constexpr char kCarShaderText[] =
    "vs.1.0\n"
    "m4x4  oPos, v0, c4\n"
    "m4x4 r0,v0,c8\n"
    "m3x3 r1, v3, c8\n"
    "add r3, -r0, c2\n"
    "dp3   r3.w, r3, r3\n"
    "rsq   r3.w, r3.w\n"
    "mul   r3, r3, r3.w\n"
    "add r2,-r0,c13\n"
    "dp3   r2.w, r2, r2\n"
    "rsq   r2.w, r2.w\n"
    "mul   r2, r2, r2.w\n"
    "dp3 r4,r1,r2\n"
    "mul r4.xyz,r4.xyz,c1.w\n"
    "add r4,r4,c15\n"
    "mul r4,r4,c16\n"
    "mov oD0.w,c16.w\n"
    "mov  oD0.xyz,r4.xyz\n"
    "mov oT0,v7\n"
    "dp3 r2,r3,r1\n"
    "add r2,r2,r2\n"
    "mad r2,r2,r1,-r3\n"
    "mov oT1,r2\n";
